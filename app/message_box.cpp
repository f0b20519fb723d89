#include "app/message_box.h"

#include <QFile>

void ShowMessage(QWidget* owner, QMessageBox::Icon icon, const char* caption,
                 const std::string& text, const char* accessible_name) {
  // File names are bytes; they are shown as the system would decode them.
  QMessageBox box(icon, QString::fromUtf8(caption),
                  QFile::decodeName(QByteArray::fromStdString(text)), QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  if (accessible_name != nullptr) box.setAccessibleName(QString::fromUtf8(accessible_name));
  box.exec();
}
