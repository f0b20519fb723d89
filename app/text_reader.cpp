#include "app/text_reader.h"

#include <QApplication>
#include <QWidget>
#include <utility>

#include "app/picture_view.h"
#include "app/text_window.h"
#include "text/recognition.h"
#include "viewer/sonigraf.h"

TextReader::TextReader(WindowState& window, QObject* parent) : QObject(parent), window_(window) {
  // A reading's thread only asks the window's thread to look.
  reading_ = std::make_unique<TextReading>([this] {
    QMetaObject::invokeMethod(
        this, [this] { Ended(); }, Qt::QueuedConnection);
  });
  progress_.setInterval(std::chrono::seconds(kReadingProgressSeconds));
  connect(&progress_, &QTimer::timeout, this, [this] {
    if (reading_->reading()) window_.Say(ReadingProgressText(reading_->Progress()));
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
    show_window_ = true;
    window_.Say(ReadingProgressText(reading_->Progress()));
    return;
  }
  if (reading_->kept()) {
    show_window_ = true;
    Show(*reading_->kept());
    return;
  }
  if (waiting_) return;  // shown as soon as it can be
  Start(/*for_window=*/true);
}

void TextReader::ReadForLines(std::function<void()> then) {
  if (current_image == nullptr) return;
  if (reading_->reading()) {
    then_ = std::move(then);
    window_.Say(ReadingProgressText(reading_->Progress()));
    return;
  }
  // Read already: with no lines, that is said (or a text window still to show, shown).
  if (reading_->kept()) {
    if (!HasText(reading_->kept()->text)) return Show(*reading_->kept());
    return then();
  }
  if (waiting_) return;
  then_ = std::move(then);
  Start(/*for_window=*/false);
}

void TextReader::Start(bool for_window) {
  show_window_ = for_window;
  if (for_window) then_ = nullptr;
  // A page that holds its text is read at once, from the text it holds.
  if (current_page_text) {
    Finish(reading_->Adopt(PageTextFound()));
    return;
  }
  const std::vector<std::string> missing =
      MissingTextLanguages(TextLanguageCodes(current_text_languages));
  if (!missing.empty()) {
    show_window_ = false;
    then_ = nullptr;
    window_.ShowError(MissingLanguageText(missing.front()) + "\n");
    return;
  }
  reading_->Start(*current_image, current_resolution, current_image_name, current_text_languages);
  window_.Say(kReadingText);
  progress_.start();
}

bool TextReader::Stop() {
  if (!reading_->Stop()) return false;
  progress_.stop();
  window_.Say(kReadingStoppedText);
  return true;
}

void TextReader::PictureOpened() {
  reading_->PictureOpened(current_document, current_page);
  progress_.stop();
  waiting_.reset();
  show_window_ = false;
  then_ = nullptr;
  // A page that holds its text is read as it opens; a page read before has its text back. Its
  // cells say their words at once.
  if (!reading_->kept() && current_page_text) reading_->Adopt(PageTextFound());
  if (reading_->kept() && reading_->kept()->outcome == TextOutcome::kRead) {
    window_.Picture()->SetText(reading_->kept()->lines);
  }
}

void TextReader::LanguagesChanged() {
  Stop();
  waiting_.reset();
  if (reading_->ForgetRecognised()) window_.Picture()->SetText({});
}

TextReading::Found TextReader::PageTextFound() const {
  TextReading::Found found;
  found.name = current_image_name;
  found.outcome = TextOutcome::kRead;
  found.text = current_page_text->text;
  found.lines = current_page_text->lines;
  found.mean_confidence = 100;
  return found;
}

void TextReader::Ended() {
  std::optional<TextReading::Found> found = reading_->TakeEnded();
  if (!found) return;  // an abandoned reading, or one still running
  progress_.stop();
  Finish(*found);
}

void TextReader::Finish(const TextReading::Found& found) {
  // The picture's cells say their words from now on.
  if (found.outcome == TextOutcome::kRead) window_.Picture()->SetText(found.lines);
  const std::function<void()> then = std::exchange(then_, nullptr);
  if (then && !std::exchange(show_window_, false) && HasText(found.text)) return then();
  show_window_ = false;
  Show(found);
}

bool TextReader::SomethingInTheWay() const {
  if (QApplication::activePopupWidget() != nullptr) return true;
  // The viewer's own window runs modally; any other modal window is a dialog over it.
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && modal != window_.Owner();
}

void TextReader::Show(const TextReading::Found& found) {
  if (found.outcome == TextOutcome::kRead && !HasText(found.text)) {
    window_.Say(NoTextFoundText(found.name, found.faults));
    return;
  }
  if (SomethingInTheWay()) {
    waiting_ = found;
    retry_.start();
    return;
  }
  if (found.outcome == TextOutcome::kRead) {
    // Back from the text, the window is heard with its facts, not with "Reading text".
    window_.TellFacts(false);
    QWidget* before = window_.FocusedControl();
    ShowTextWindow(window_.Owner(), found.name, found.text, found.Note());
    window_.ReturnFocus(before);
  } else {
    window_.ShowError(ReadTextErrorText(found.name));
  }
}
