// Reading the current picture's text without holding up the window.
//
// Read text copies the picture's pixels at once, on the window's thread, and reads them on a
// thread of its own (text/recognition.h), so that the window goes on answering. One reading
// counts at a time: Stop (Escape) and PictureOpened (another picture, or page, opened) abandon
// it, and Tesseract's cancel callback ends it at its next word; its thread is waited for later,
// never killed. When a reading ends, `ended` is called on the reading's own thread, only to tell
// the window; on its own thread the window then takes what the reading found (TakeEnded). A page
// that holds its own text (a PDF made as text) is not recognised: its text is taken as found at
// once (Adopt). What was found stays with the page, for Read text to show again at once: with
// the picture, until another opens; with each page of a document, while its pages are turned.
//
// The texts the window says and shows while reading are here too.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "document/document.h"
#include "image/image.h"
#include "text/recognition.h"

// Said as a reading starts, and every kReadingProgressSeconds while it runs, with its progress.
constexpr const char* kReadingText = "Reading text";
constexpr int kReadingProgressSeconds = 5;
// "Reading text, 40 percent".
std::string ReadingProgressText(int percent);
// Said when Escape abandons a reading.
constexpr const char* kReadingStoppedText = "Reading stopped";
// "No text found in NAME" when the picture shows no cause; with one, the cause follows: "No
// text found in NAME. The picture looks blurred." (text/picture_faults.h).
std::string NoTextFoundText(std::string_view name, PictureFaults faults = {});
// "Text in NAME": the title of the window that shows what was found.
std::string TextWindowTitle(std::string_view name);
// "Error reading the text in NAME\n", when Tesseract could not read the picture.
std::string ReadTextErrorText(std::string_view name);

class TextReading {
 public:
  // What a reading found in the picture named `name`.
  struct Found {
    std::string name;
    TextOutcome outcome = TextOutcome::kFailed;  // kRead or kFailed
    std::string text;
    std::vector<TextLine> lines;  // in reading order, the words' boxes in the picture
    PageLay lay;                  // how the page lay
    int mean_confidence = 0;
    PictureFaults faults;    // when no text was found
    bool recognised = true;  // false for a page's own text (Adopt)

    // The line the text window shows above the text: how the page lay and, below
    // kLeastTrustedConfidence, that some words may be misread; "" when neither is to be told.
    std::string Note() const;
  };

  explicit TextReading(std::function<void()> ended);
  // Abandons the reading that counts and waits for every reading's thread.
  ~TextReading();
  TextReading(const TextReading&) = delete;
  TextReading& operator=(const TextReading&) = delete;

  // Starts reading `image` of the picture named `name`, with the resolution its file states
  // (0: none), abandoning any reading before it. The image may go once this returns.
  void Start(const Image& image, int32_t resolution, std::string name,
             std::string languages = kDefaultTextLanguage);

  // True while the reading that counts runs.
  bool reading() const { return current_ != nullptr; }
  // How far it is, 0 to 100.
  int Progress() const { return current_ ? current_->recognition.Progress() : 0; }

  // Abandons the reading that counts; true when there was one.
  bool Stop();
  // Stop: page `page` of `document` has opened (null for a picture that is no document's). What
  // was found in a page of the same document is kept for that page; when `document` is another,
  // what was found in the other's pages goes.
  void PictureOpened(const DocumentPtr& document, int page);
  // What was found, taken as the current page's own text, kept as a reading's would be.
  const Found& Adopt(Found found);
  // The languages text is read in have changed: what was recognised in the pages read so far
  // goes, to be read again in the new ones (a page's own text stays). True when the current
  // page's was.
  bool ForgetRecognised();

  // On the window's thread, after `ended`: what the reading that counts found, once it has
  // ended (then kept until Forget), or nothing while it runs or when it was abandoned.
  std::optional<Found> TakeEnded();
  // What was found in the current picture, once it has been read.
  const std::optional<Found>& kept() const { return kept_; }

  // How many readings have not ended yet, the abandoned ones winding down included.
  size_t Unfinished() const;

 private:
  struct Job {
    Job(const Image& image, int32_t resolution, std::string name, std::string languages)
        : recognition(image, resolution, std::move(languages)), name(std::move(name)) {}
    TextRecognition recognition;
    std::string name;
    TextOutcome outcome = TextOutcome::kFailed;  // written by the job's thread before `ended`
    std::atomic<bool> ended{false};
    std::thread thread;
  };

  // Waits for the abandoned readings whose threads have ended.
  void JoinEnded();

  std::function<void()> ended_;
  std::unique_ptr<Job> current_;
  std::vector<std::unique_ptr<Job>> abandoned_;
  std::optional<Found> kept_;  // the current page's
  DocumentPtr document_;       // the current page's document
  int page_ = 0;
  std::map<int, Found> pages_;  // what was found in each page of the document read so far
};
