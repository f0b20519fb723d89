// The window's side of reading text: the Read text command, T on the picture, Escape and the
// opening of another picture or page turned into readings (viewer/text_reading.h), a page's own
// text taken as read at once; "Reading text" said
// at once and its progress every few seconds; and at the end, the text window with how the page
// lay, or "No text found in NAME" with the reason the picture shows. The lines found go to the
// picture, whose cells say their words from then on; read for T, the picture goes to the
// first line instead of the text window opening.
//
// What was found is shown when nothing else is in the way: while a menu or another dialog is
// open, the text window waits for it to close.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/window_state.h"
#include "viewer/text_reading.h"

class TextReader : public QObject {
  Q_OBJECT

 public:
  // Reads the current picture (viewer/sonigraf.h) for `window`, which says what the reader
  // says, shows its error box and owns the text window.
  TextReader(WindowState& window, QObject* parent);
  ~TextReader() override;

  // Read text: starts reading the current picture, says how far the reading is when one runs,
  // or shows what was found at once when the picture has been read.
  void Read();
  // T on the picture, or Find, before its text has been read: reads it as Read text does,
  // then, without the text window, does `then` (goes to the first line, finds the text), or
  // says that there is no text. A later call while the reading runs puts its `then` in the
  // place of the one before.
  void ReadForLines(std::function<void()> then);
  // Escape: abandons the reading, saying so. True when there was one.
  bool Stop();
  // Another picture or page has opened: the reading under way goes; what was found in that page
  // before comes back, and a page that holds its own text is read at once.
  void PictureOpened();

  // The languages text is read in have changed: a reading under way stops (saying so), and
  // what was recognised before is read again when asked for.
  void LanguagesChanged();

  // How often the progress is said: every kReadingProgressSeconds, or more often for tests.
  void SetProgressInterval(std::chrono::milliseconds interval);

  const TextReading& Reading() const { return *reading_; }

 private:
  // Starts reading the current picture, for the text window or for the first line; a page that
  // holds its own text is read at once.
  void Start(bool for_window);
  // On the window's thread, after a reading has ended.
  void Ended();
  // What was found goes to the picture, and to the text window or the first line.
  void Finish(const TextReading::Found& found);
  // The current page's own text, as found.
  TextReading::Found PageTextFound() const;
  // Shows `found` now, or as soon as no menu or other dialog is open.
  void Show(const TextReading::Found& found);
  bool SomethingInTheWay() const;

  // What the reading under way is for: the text window (Read text), the lines (T, Find).
  bool show_window_ = false;
  std::function<void()> then_;

  WindowState& window_;
  QTimer progress_;
  QTimer retry_;
  std::optional<TextReading::Found> waiting_;  // found, to be shown once nothing is in the way
  std::unique_ptr<TextReading> reading_;       // last: its threads end before the rest goes
};
