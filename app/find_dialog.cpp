/*
 * Builds the dialog's controls as its children, so Qt deletes them with it, and runs it modally to
 * turn the user's answer into an optional string.
 */
#include "app/find_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget* owner, const std::string& last) : QDialog(owner) {
  setWindowTitle(tr("Find text"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("&Text to find:"), this);
  layout->addWidget(label);
  field_ = new QLineEdit(QString::fromUtf8(last.data(), qsizetype(last.size())), this);
  field_->setAccessibleName(tr("Text to find"));
  // The label's & key moves the focus to its buddy, the field.
  label->setBuddy(field_);
  layout->addWidget(field_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  QPushButton* find = buttons->addButton(tr("&Find"), QDialogButtonBox::AcceptRole);
  find->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // With the old text selected, the first character typed replaces it.
  field_->selectAll();
  field_->setFocus();
}

std::optional<std::string> AskTextToFind(QWidget* owner, const std::string& last) {
  FindDialog dialog(owner, last);
  // Find with an empty field gives an empty string, so callers can tell it from Cancel.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Field()->text().toStdString();
}
