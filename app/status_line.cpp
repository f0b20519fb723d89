#include "app/status_line.h"

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);  // file names are never read as markup
  setText(tr("No picture"));
  setAccessibleName(text());
}

void StatusLine::Announce(const QString& text) {
  AnnounceOnReturn(text);
  // Hidden and shown again at once: nothing flickers, and the screen reader is told that the
  // notification started showing, which it reads out.
  hide();
  show();
}

void StatusLine::AnnounceOnReturn(const QString& text) {
  setText(text);
  setAccessibleName(text);
  window()->setAccessibleDescription(text);
}
