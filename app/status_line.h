// The status line under the buttons, and the one place where the viewer speaks to the screen
// reader.
//
// What the listening commands have to say (where the sound is, "Paused", a picture's facts)
// changes nothing that has the focus, so a screen reader would not read it by itself. Qt 6.4
// has no call for an announcement; what Orca does speak, whatever has the focus, is a
// notification that starts showing. So the status line presents itself to screen readers as a
// notification (app/accessibility.h) and shows itself afresh with every message. A newer Qt's
// announcement event (a polite one for AnnounceOnReturn) can take the place of both here.
#pragma once

#include <QLabel>

class StatusLine : public QLabel {
  Q_OBJECT

 public:
  // Shown from the start, saying "No picture": only a change of showing is spoken, so the
  // window's opening says nothing of it.
  explicit StatusLine(QWidget* parent);

  // Shows `text` and has the screen reader speak it, leaving the focus where it is.
  void Announce(const QString& text);

  // Shows `text` to be heard as the window becomes active again after a dialog or a menu. A
  // notification then would cut short what the screen reader says of the window and its
  // focused control; instead the text becomes the window's description, which the screen
  // reader reads right after the window's title. The window's description is always the status
  // line's text: what the window last said is heard again whenever one comes back to it.
  void AnnounceOnReturn(const QString& text);
};
