/*
 * Searches pictures for faces on background threads and hands the result to the window. Start
 * gives a job its own copy of the pixels and a thread, which writes the results, sets the job's
 * flag and calls the callback; TakeEnded then joins the thread and keeps what was found. A stopped
 * job moves to the abandoned list until its thread can be joined.
 */
#include "viewer/face_finding.h"

#include <algorithm>
#include <cstring>

#include "faces/face_words.h"
#include "photo/photo_check.h"
#include "viewer/explore.h"

std::string NoFacesFoundText(std::string_view name) {
  return "No faces found in " + std::string(name) + ".";
}

std::string DescribeText(const Image& picture, const std::vector<FaceBox>& faces) {
  const std::string faces_told = FacesSentence(faces, picture.width, picture.height);
  const std::string colours = DescribeColours(picture);
  return faces_told.empty() ? colours : colours + " " + faces_told;
}

std::string FaceFinding::Found::CheckText() const {
  return PhotoCheckText(measures, faces, width, height);
}

FaceFinding::FaceFinding(std::function<void()> ended) : ended_(std::move(ended)) {}

// Stop puts the current job among the abandoned ones, so one loop joins them all; destroying a
// thread still joinable would end the program.
FaceFinding::~FaceFinding() {
  Stop();
  for (const std::unique_ptr<Job>& job : abandoned_) job->thread.join();
}

bool FaceFinding::Start(const Image& image, std::string name) {
  // The earlier search is given up first, so it is gone even when the copy fails.
  Stop();
  JoinEnded();
  auto job = std::make_unique<Job>();
  job->picture = image_create(image.width, image.height);
  if (!job->picture) return false;
  if (image.pixel_count() > 0) {
    std::memcpy(job->picture->pixels.get(), image.pixels.get(), image.pixel_count() * 4);
  }
  job->name = std::move(name);
  job->width = image.width;
  job->height = image.height;
  current_ = std::move(job);
  // This pointer stays good when Stop moves the unique_ptr, as the job itself does not move and is
  // destroyed only after its thread is joined.
  Job* running = current_.get();
  running->thread = std::thread([running, ended = ended_] {
    running->faces = FindFaces(*running->picture, &running->stop);
    if (running->faces) running->measures = MeasurePhoto(*running->picture);
    running->picture.reset();
    // Set after the results and before the callback, so the window finds them complete when told.
    running->ended.store(true);
    ended();
  });
  return true;
}

bool FaceFinding::Stop() {
  if (!current_) return false;
  current_->stop.store(true);
  // A search that has ended but was not taken is dropped too, since TakeEnded looks only at
  // current_.
  abandoned_.push_back(std::move(current_));
  return true;
}

void FaceFinding::Forget() {
  Stop();
  kept_.reset();
}

void FaceFinding::JoinEnded() {
  // Jobs still running go to the front and are kept; joining the rest hardly waits.
  const auto ended =
      std::stable_partition(abandoned_.begin(), abandoned_.end(),
                            [](const std::unique_ptr<Job>& job) { return !job->ended.load(); });
  for (auto job = ended; job != abandoned_.end(); ++job) (*job)->thread.join();
  abandoned_.erase(ended, abandoned_.end());
}

size_t FaceFinding::Unfinished() const {
  size_t count = current_ && !current_->ended.load() ? 1 : 0;
  for (const std::unique_ptr<Job>& job : abandoned_) count += job->ended.load() ? 0 : 1;
  return count;
}

std::optional<FaceFinding::Found> FaceFinding::TakeEnded() {
  JoinEnded();
  if (!current_ || !current_->ended.load()) return std::nullopt;
  // This also waits for the callback to return, so the callback must not wait for this thread.
  current_->thread.join();
  std::optional<Found> found;
  // A search that was not stopped always finds something, if only that there is no face.
  if (current_->faces) {
    found = Found{current_->name, current_->width, current_->height, std::move(*current_->faces),
                  current_->measures};
  }
  current_.reset();
  if (found) kept_ = found;
  return found;
}
