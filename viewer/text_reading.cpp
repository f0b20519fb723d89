/*
 * Runs each recognition on its own thread and keeps what was found by page. Start makes a job,
 * whose thread stores its outcome, raises its flag and calls back; TakeEnded then joins it and
 * files the result. A stopped job moves to a list and is joined once its flag is up, or at
 * destruction. Only that flag is atomic and nothing is locked, so the methods belong on one
 * thread.
 */
#include "viewer/text_reading.h"

#include <algorithm>
#include <iterator>

std::string ReadingProgressText(int percent) {
  return std::string(kReadingText) + ", " + std::to_string(percent) + " percent";
}

std::string NoTextFoundText(std::string_view name, PictureFaults faults) {
  std::string text = "No text found in " + std::string(name);
  const std::string cause = FaultText(faults);
  if (!cause.empty()) text += ". " + cause;
  return text;
}

std::string TextReading::Found::Note() const {
  std::string note = PageLayText(lay);
  const std::string confidence = ConfidenceText(mean_confidence);
  if (!note.empty() && !confidence.empty()) note += ' ';
  return note + confidence;
}

std::string TextWindowTitle(std::string_view name) {
  return "Text in " + std::string(name);
}

std::string ReadTextErrorText(std::string_view name) {
  return "Error reading the text in " + std::string(name) + "\n";
}

TextReading::TextReading(std::function<void()> ended) : ended_(std::move(ended)) {}

TextReading::~TextReading() {
  Stop();
  // Waits even for threads still winding down: destroying a joinable std::thread would end the
  // program.
  for (const std::unique_ptr<Job>& job : abandoned_) job->thread.join();
}

void TextReading::Start(const Image& image, int32_t resolution, std::string name,
                        std::string languages) {
  Stop();
  JoinEnded();
  current_ = std::make_unique<Job>(image, resolution, std::move(name), std::move(languages));
  Job* job = current_.get();
  // The job stays at its heap address when its unique_ptr moves to abandoned_, so the raw pointer
  // holds until the join.
  job->thread = std::thread([job, ended = ended_] {
    job->outcome = job->recognition.Run();
    // Stored after the outcome, so whoever sees true also sees the results. The join waits for the
    // callback below too, which therefore must not wait for the joining thread.
    job->ended.store(true);
    ended();
  });
}

bool TextReading::Stop() {
  if (!current_) return false;
  current_->recognition.Cancel();
  abandoned_.push_back(std::move(current_));
  return true;
}

void TextReading::PictureOpened(const DocumentPtr& document, int page) {
  Stop();
  // Null equals null, so it is tested apart: otherwise one screenshot's text would be shown for
  // the next.
  if (document == nullptr || document != document_) pages_.clear();
  document_ = document;
  page_ = page;
  const auto found = pages_.find(page);
  kept_.reset();
  if (found != pages_.end()) kept_ = found->second;
}

const TextReading::Found& TextReading::Adopt(Found found) {
  Stop();
  found.recognised = false;
  pages_[page_] = found;
  kept_ = std::move(found);
  return *kept_;
}

bool TextReading::ForgetRecognised() {
  for (auto page = pages_.begin(); page != pages_.end();) {
    page = page->second.recognised ? pages_.erase(page) : std::next(page);
  }
  if (!kept_ || !kept_->recognised) return false;
  kept_.reset();
  return true;
}

void TextReading::JoinEnded() {
  // Running jobs move to the front and ended ones to the back; one that ends after its test waits
  // for the next call.
  const auto ended =
      std::stable_partition(abandoned_.begin(), abandoned_.end(),
                            [](const std::unique_ptr<Job>& job) { return !job->ended.load(); });
  for (auto job = ended; job != abandoned_.end(); ++job) (*job)->thread.join();
  abandoned_.erase(ended, abandoned_.end());
}

size_t TextReading::Unfinished() const {
  size_t count = current_ && !current_->ended.load() ? 1 : 0;
  for (const std::unique_ptr<Job>& job : abandoned_) count += job->ended.load() ? 0 : 1;
  return count;
}

std::optional<TextReading::Found> TextReading::TakeEnded() {
  JoinEnded();
  if (!current_ || !current_->ended.load()) return std::nullopt;
  current_->thread.join();
  const TextRecognition& recognition = current_->recognition;
  // Filled before the reset below, which destroys the recognition it reads from.
  Found found{current_->name,      current_->outcome, recognition.text(),
              recognition.lines(), recognition.lay(), recognition.mean_confidence(),
              recognition.faults()};
  current_.reset();
  // A reading Tesseract could not make is not kept: Read text tries again.
  if (found.outcome == TextOutcome::kRead) {
    kept_ = found;
    pages_[page_] = found;
  }
  return found;
}
