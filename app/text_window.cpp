#include "app/text_window.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <string_view>

#include "viewer/text_reading.h"

TextWindow::TextWindow(QWidget* owner, const std::string& name, const std::string& text,
                       const std::string& note)
    : QDialog(owner) {
  // File names are bytes, shown as the system decodes them; Tesseract's text is UTF-8.
  setWindowTitle(QFile::decodeName(QByteArray::fromStdString(TextWindowTitle(name)))
                     .replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
  auto* layout = new QVBoxLayout(this);
  const QString told = QString::fromUtf8(note.data(), qsizetype(note.size()));
  note_ = new QLabel(told, this);
  note_->setTextFormat(Qt::PlainText);
  note_->setWordWrap(true);
  note_->setVisible(!told.isEmpty());
  layout->addWidget(note_);
  field_ = new QPlainTextEdit(this);
  // Tesseract ends the last line with a line break; shown, it would leave an empty line at the
  // end, which a screen reader reads as "blank".
  std::string_view shown = text;
  while (!shown.empty() && shown.back() == '\n') shown.remove_suffix(1);
  field_->setPlainText(QString::fromUtf8(shown.data(), qsizetype(shown.size())));
  field_->setReadOnly(true);
  // Read-only, a field would take only the mouse; a screen reader follows its caret, so the
  // keys move one through the text as in any document.
  field_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  field_->setTabChangesFocus(true);
  field_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  field_->setAccessibleName(tr("Text found"));
  field_->setAccessibleDescription(told);
  layout->addWidget(field_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 380);
  field_->setFocus();  // the text is what is to be read
}

void ShowTextWindow(QWidget* owner, const std::string& name, const std::string& text,
                    const std::string& note) {
  TextWindow window(owner, name, text, note);
  window.exec();
}
