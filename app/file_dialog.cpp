#include "app/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void StartDialogAt(QFileDialog* dialog, const std::string& path) {
  if (path.empty()) {
    dialog->setDirectory(QDir::currentPath());
    return;
  }
  const QFileInfo start(QFile::decodeName(QByteArray::fromStdString(path)));
  dialog->setDirectory(start.absolutePath());
  dialog->selectFile(start.fileName());
}

std::optional<std::string> RunFileDialog(QFileDialog* dialog) {
  // While a screen reader runs, Qt hands every key to it first and delivers the key when the
  // reader answers, to the widget that had the focus. So Return (or Escape) typed while the
  // file-name completer's list is open reaches the dialog past the list, and the dialog closes
  // with the list still open. Qt then takes the window system's activation of the main window
  // for a stray event of the open popup and ignores it; the list closes only afterwards, and
  // the main window is left inactive with no focus: keys go nowhere. Closing any popup as the
  // dialog finishes, before the activation arrives, lets it through.
  QObject::connect(dialog, &QDialog::finished, [] {
    for (int left = 8; left > 0 && QApplication::activePopupWidget() != nullptr; --left)
      QApplication::activePopupWidget()->hide();
  });
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog->selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return QFile::encodeName(files.first()).toStdString();
}
