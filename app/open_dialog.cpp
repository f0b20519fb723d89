#include "app/open_dialog.h"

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
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return QFile::encodeName(files.first()).toStdString();
}
