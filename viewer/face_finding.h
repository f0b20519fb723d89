// Finding the current picture's faces without holding up the window.
//
// The faces are found the first time something needs them (F on the picture, Describe, the
// photo check) and then kept with the picture until another opens. A search copies the
// picture's pixels at once, on the window's thread, and looks for faces on a thread of its own
// (faces/face_detector.h), then takes the photo check's measures there too
// (photo/photo_check.h). One search counts at a time: Stop (Escape) and Forget (another
// picture opened) abandon it, and it ends at the detector's next step; its thread is waited for
// later, never killed. When a search ends, `ended` is called on the search's own thread, only to
// tell the window; on its own thread the window then takes what was found (TakeEnded).
//
// The texts the window says of faces are here too, and Describe's and the photo check's
// sentences, which tell the faces.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "faces/face_detector.h"
#include "image/image.h"
#include "photo/photo_check.h"

// Said when a search has taken longer than kSlowFindingMs.
constexpr const char* kFindingFacesText = "Finding faces";
constexpr int kSlowFindingMs = 500;
// Said when Escape abandons a search.
constexpr const char* kFindingStoppedText = "Finding faces stopped";
// Said by F and Shift+F past the last face or before the first.
constexpr const char* kNoMoreFacesText = "No more faces.";
// "No faces found in NAME.": F and Shift+F in a picture without faces.
std::string NoFacesFoundText(std::string_view name);

// Describe: the colours (viewer/explore.h), then the faces when there are any:
// "Mostly brown (40 percent). One face, large, in the middle."
std::string DescribeText(const Image& picture, const std::vector<FaceBox>& faces);

class FaceFinding {
 public:
  // What a search found in the picture named `name`, of width x height pixels.
  struct Found {
    std::string name;
    int32_t width = 0, height = 0;
    std::vector<FaceBox> faces;
    PhotoMeasures measures;

    // The photo check's sentence: "Sharp. Well lit. No faces."
    std::string CheckText() const;
  };

  explicit FaceFinding(std::function<void()> ended);
  // Abandons the search that counts and waits for every search's thread.
  ~FaceFinding();
  FaceFinding(const FaceFinding&) = delete;
  FaceFinding& operator=(const FaceFinding&) = delete;

  // Starts looking for the faces in `image` of the picture named `name`, abandoning any search
  // before it. The image may go once this returns. False when its copy cannot be had.
  bool Start(const Image& image, std::string name);

  // True while the search that counts runs.
  bool finding() const { return current_ != nullptr; }

  // Abandons the search that counts; true when there was one.
  bool Stop();
  // Stop, and what was found goes: another picture has opened.
  void Forget();

  // On the window's thread, after `ended`: what the search that counts found, once it has ended
  // (then kept until Forget), or nothing while it runs or when it was abandoned.
  std::optional<Found> TakeEnded();
  // What was found in the current picture, once it has been searched.
  const std::optional<Found>& kept() const { return kept_; }

  // How many searches have not ended yet, the abandoned ones winding down included.
  size_t Unfinished() const;

 private:
  struct Job {
    ImagePtr picture;
    std::string name;
    int32_t width = 0, height = 0;
    std::atomic<bool> stop{false};
    // Written by the job's thread before `ended`.
    std::optional<std::vector<FaceBox>> faces;
    PhotoMeasures measures;
    std::atomic<bool> ended{false};
    std::thread thread;
  };

  // Waits for the abandoned searches whose threads have ended.
  void JoinEnded();

  std::function<void()> ended_;
  std::unique_ptr<Job> current_;
  std::vector<std::unique_ptr<Job>> abandoned_;
  std::optional<Found> kept_;
};
