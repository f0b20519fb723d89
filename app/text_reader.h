// The window's side of reading text: the Read text command, Escape and the opening of another
// picture turned into readings (viewer/text_reading.h); "Reading text" said at once and its
// progress every few seconds; and at the end, the text window, or "No text found in NAME".
//
// What was found is shown when nothing else is in the way: while a menu or another dialog is
// open, the text window waits for it to close.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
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
  // Escape: abandons the reading, saying so. True when there was one.
  bool Stop();
  // Another picture has opened: its reading, and what was found, go.
  void PictureOpened();

  // How often the progress is said: every kReadingProgressSeconds, or more often for tests.
  void SetProgressInterval(std::chrono::milliseconds interval);

  const TextReading& Reading() const { return *reading_; }

 private:
  // On the window's thread, after a reading has ended.
  void Ended();
  // Shows `found` now, or as soon as no menu or other dialog is open.
  void Show(const TextReading::Found& found);
  bool SomethingInTheWay() const;

  WindowState& window_;
  QTimer progress_;
  QTimer retry_;
  std::optional<TextReading::Found> waiting_;  // found, to be shown once nothing is in the way
  std::unique_ptr<TextReading> reading_;       // last: its threads end before the rest goes
};
