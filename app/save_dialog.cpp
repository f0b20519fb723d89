/*
 * Sets up and runs the two save dialogs. They share one setup and differ in title, ending, filter
 * and suggested path; the setup stands apart from the running, so a dialog can be prepared without
 * being shown.
 */
#include "app/save_dialog.h"

#include <QFileDialog>

#include "app/file_dialog.h"

namespace {

void SetUpSaveDialog(QFileDialog* dialog, const QString& title, const QString& suffix,
                     const QString& filter, const std::string& suggested_path) {
  dialog->setWindowTitle(title);
  // Lets the user type a name that does not exist yet.
  dialog->setFileMode(QFileDialog::AnyFile);
  // A save dialog takes any typed name and asks before an existing file is replaced; the
  // question is asked about the name with its ending added.
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // Given without its dot: with "wav", a typed "tune" becomes "tune.wav", while "tune.old" stays
  // as typed.
  dialog->setDefaultSuffix(suffix);
  // Qt starts with the first filter, so the dialog opens showing files of its own kind.
  dialog->setNameFilters({filter, QFileDialog::tr("All files (*)")});
  StartDialogAt(dialog, suggested_path);
}

}  // namespace

void SetUpSaveSoundDialog(QFileDialog* dialog, const std::string& suggested_path) {
  SetUpSaveDialog(dialog, QFileDialog::tr("Save sound as"), QStringLiteral("wav"),
                  QFileDialog::tr("WAV sounds (*.wav)"), suggested_path);
}

std::optional<std::string> ChooseSoundFile(QWidget* owner, const std::string& suggested_path) {
  QFileDialog dialog(owner);
  SetUpSaveSoundDialog(&dialog, suggested_path);
  return RunFileDialog(&dialog);
}

void SetUpSavePictureDialog(QFileDialog* dialog, const std::string& suggested_path) {
  SetUpSaveDialog(dialog, QFileDialog::tr("Save picture as"), QStringLiteral("png"),
                  QFileDialog::tr("PNG pictures (*.png)"), suggested_path);
}

std::optional<std::string> ChoosePictureFile(QWidget* owner, const std::string& suggested_path) {
  QFileDialog dialog(owner);
  SetUpSavePictureDialog(&dialog, suggested_path);
  return RunFileDialog(&dialog);
}
