#include "app/open_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void SetUpOpenDialog(QFileDialog* dialog, const std::string& last_path) {
  // Any name is taken, even one of no file: opening it then tells the user what went wrong.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // Name filters match regardless of letter case, so *.jpg also lists Cat.JPG. Pictures are
  // known by their content, not their names: one named otherwise is under "All files".
  dialog->setNameFilters({QFileDialog::tr("Pictures (*.jpg *.jpeg *.png *.gif *.webp *.tga)"),
                          QFileDialog::tr("All files (*)")});
  if (last_path.empty()) {
    dialog->setDirectory(QDir::currentPath());
    return;
  }
  const QFileInfo last(QFile::decodeName(QByteArray::fromStdString(last_path)));
  dialog->setDirectory(last.absolutePath());
  dialog->selectFile(last.fileName());
}

std::optional<std::string> ChoosePicture(QWidget* owner, const std::string& last_path) {
  QFileDialog dialog(owner);
  SetUpOpenDialog(&dialog, last_path);
  // While a screen reader runs, Qt hands every key to it first and delivers the key when the
  // reader answers, to the widget that had the focus. So Return (or Escape) typed while the
  // file-name completer's list is open reaches the dialog past the list, and the dialog closes
  // with the list still open. Qt then takes the window system's activation of the main window
  // for a stray event of the open popup and ignores it; the list closes only afterwards, and
  // the main window is left inactive with no focus: keys go nowhere. Closing any popup as the
  // dialog finishes, before the activation arrives, lets it through.
  QObject::connect(&dialog, &QDialog::finished, [] {
    for (int left = 8; left > 0 && QApplication::activePopupWidget() != nullptr; --left)
      QApplication::activePopupWidget()->hide();
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return QFile::encodeName(files.first()).toStdString();
}
