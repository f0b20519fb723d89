#include "app/open_dialog.h"

#include <QFileDialog>

#include "app/file_dialog.h"

void SetUpOpenDialog(QFileDialog* dialog, const std::string& last_path) {
  // Any name is taken, even one of no file: opening it then tells the user what went wrong.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // Name filters match regardless of letter case, so *.jpg also lists Cat.JPG. Pictures and
  // documents are known by their content, not their names: one named otherwise is under "All
  // files".
  dialog->setNameFilters(
      {QFileDialog::tr("Pictures and documents (*.jpg *.jpeg *.png *.gif *.webp *.heic *.heif "
                       "*.avif *.tif *.tiff *.bmp *.tga *.pdf)"),
       QFileDialog::tr("All files (*)")});
  StartDialogAt(dialog, last_path);
}

std::optional<std::string> ChoosePicture(QWidget* owner, const std::string& last_path) {
  QFileDialog dialog(owner);
  SetUpOpenDialog(&dialog, last_path);
  return RunFileDialog(&dialog);
}
