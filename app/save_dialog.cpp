#include "app/save_dialog.h"

#include <QFileDialog>

#include "app/file_dialog.h"

void SetUpSaveSoundDialog(QFileDialog* dialog, const std::string& suggested_path) {
  dialog->setWindowTitle(QFileDialog::tr("Save sound as"));
  dialog->setFileMode(QFileDialog::AnyFile);
  // A save dialog takes any typed name and asks before an existing file is replaced; the
  // question is asked about the name with its ".wav" added.
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setDefaultSuffix(QStringLiteral("wav"));
  dialog->setNameFilters({QFileDialog::tr("WAV sounds (*.wav)"), QFileDialog::tr("All files (*)")});
  StartDialogAt(dialog, suggested_path);
}

std::optional<std::string> ChooseSoundFile(QWidget* owner, const std::string& suggested_path) {
  QFileDialog dialog(owner);
  SetUpSaveSoundDialog(&dialog, suggested_path);
  return RunFileDialog(&dialog);
}
