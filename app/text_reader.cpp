#include "app/text_reader.h"

#include <QApplication>
#include <QWidget>

#include "app/sonigraf.h"
#include "text/recognition.h"

TextReader::TextReader(QWidget* window, Calls calls)
    : QObject(window), window_(window), calls_(std::move(calls)) {
  // A reading's thread only asks the window's thread to look.
  reading_ = std::make_unique<TextReading>([this] {
    QMetaObject::invokeMethod(
        this, [this] { Ended(); }, Qt::QueuedConnection);
  });
  progress_.setInterval(std::chrono::seconds(kReadingProgressSeconds));
  connect(&progress_, &QTimer::timeout, this, [this] {
    if (reading_->reading()) calls_.say(ReadingProgressText(reading_->Progress()));
  });
  retry_.setInterval(std::chrono::milliseconds(200));
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, [this] {
    if (!waiting_) return;
    const TextReading::Found found = std::move(*waiting_);
    waiting_.reset();
    Show(found);
  });
}

TextReader::~TextReader() {
  // Waits for the reading threads while this object can still take their calls; the calls
  // they post are dropped with it.
  reading_.reset();
}

void TextReader::SetProgressInterval(std::chrono::milliseconds interval) {
  progress_.setInterval(interval);
}

void TextReader::Read() {
  if (current_image == nullptr) return;
  if (reading_->reading()) {
    calls_.say(ReadingProgressText(reading_->Progress()));
    return;
  }
  if (reading_->kept()) {
    Show(*reading_->kept());
    return;
  }
  if (waiting_) return;  // shown as soon as it can be
  const std::vector<std::string> missing =
      MissingTextLanguages(TextLanguageCodes(kDefaultTextLanguage));
  if (!missing.empty()) {
    calls_.show_error(MissingLanguageText(missing.front()) + "\n");
    return;
  }
  reading_->Start(*current_image, current_resolution, current_image_name);
  calls_.say(kReadingText);
  progress_.start();
}

bool TextReader::Stop() {
  if (!reading_->Stop()) return false;
  progress_.stop();
  calls_.say(kReadingStoppedText);
  return true;
}

void TextReader::PictureOpened() {
  reading_->Forget();
  progress_.stop();
  waiting_.reset();
}

void TextReader::Ended() {
  std::optional<TextReading::Found> found = reading_->TakeEnded();
  if (!found) return;  // an abandoned reading, or one still running
  progress_.stop();
  Show(*found);
}

bool TextReader::SomethingInTheWay() const {
  if (QApplication::activePopupWidget() != nullptr) return true;
  // The viewer's own window runs modally; any other modal window is a dialog over it.
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal != window_->window();
}

void TextReader::Show(const TextReading::Found& found) {
  if (found.outcome == TextOutcome::kRead && !HasText(found.text)) {
    calls_.say(NoTextFoundText(found.name));
    return;
  }
  if (SomethingInTheWay()) {
    waiting_ = found;
    retry_.start();
    return;
  }
  if (found.outcome == TextOutcome::kRead) {
    calls_.show_text(found.name, found.text);
  } else {
    calls_.show_error(ReadTextErrorText(found.name));
  }
}
