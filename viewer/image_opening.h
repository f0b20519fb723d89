// Opening a picture: where a chosen, dropped or named picture enters the program, without
// ever holding up the window.
//
// An opening goes in three steps:
//  1. On the window's thread, a request (OpeningRequest): the picture's name, as the title
//     will show it, the name a saved copy is offered under, the error box's text should it
//     fail, and how to load it. For a file (FileOpening) the path goes into current_path first,
//     where the Open dialog starts next time, whether the file then loads or not. A picture
//     pasted or taken from the screen (DataOpening) leaves current_path as it is.
//  2. On a thread of its own (PictureOpening), the load: the file read and decoded, and the
//     picture's sound made with the preferences as they were when the opening started.
//  3. Back on the window's thread, OpenImage: the picture becomes current_image (and its
//     resolution current_resolution, its place on the screen current_screen_place), its
//     document and page current_document and current_page (with the page's own text,
//     current_page_text), its names current_document_name, current_image_name and
//     current_save_name, and its sound the current sample, not started (made again, should
//     the preferences have changed meanwhile). A failed load changes nothing: the picture
//     before it, its title and its sound stay, and the window shows the request's error
//     text.
//
// Turning a page opens another page of the current document the same way (PageOpening): its
// picture drawn or decoded on the opening's thread, never on the window's.
//
// One opening counts at a time. Abandon (Escape) or a new Start leaves the one before it to end
// by itself: a decoder inside its library cannot be stopped, so its thread is never waited
// for, and the picture it makes is thrown away, its memory freed, when it ends. When the
// opening that counts ends, `ended` is called on its thread, only to tell the window, which
// then takes what was loaded on its own thread (TakeEnded).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "image/image.h"
#include "sound/picture_sound.h"
#include "sound/preferences.h"
#include "viewer/sonigraf.h"

// What a load gives: the picture, null when it failed, and the resolution its file states
// (dots per inch down the picture, 0 for none); the document it is a page of, and which page
// (null for a picture that is no file's); and the text the page holds as text, when it holds
// one.
struct LoadedPicture {
  ImagePtr image;
  int32_t resolution = 0;
  DocumentPtr document;
  int page = 0;
  std::optional<PageText> text;
};

// Loads a picture; runs on the opening's own thread.
using PictureLoader = std::function<LoadedPicture()>;

struct OpeningRequest {
  std::string name;       // a file's name part, "Pasted picture": current_document_name
  std::string save_name;  // what Save sound as and Save picture as offer (current_save_name)
  std::string error;      // the error box's text when the load fails
  PictureLoader load;
  std::optional<ScreenPlace> screen;  // where a screenshot lay on the screen
  std::string note;                   // said after the picture's facts, when not empty
  // What "Opening NAME" says while it loads, when not `name`: the page turned to.
  std::string opening_name;
};

// "Error loading <path>\n".
std::string LoadErrorText(std::string_view path);

// The names of pictures that are no files.
constexpr const char* kPastedPictureName = "Pasted picture";
constexpr const char* kScreenshotName = "Screenshot";
// "Screenshot 2026-12-16 19-30-05": what a screenshot taken at `taken` (local time) is saved as.
std::string ScreenshotSaveName(std::time_t taken);
// "Screenshot of TITLE": a screenshot of the window titled `title` alone ("Screenshot of a
// window" when it has no title).
std::string WindowScreenshotName(std::string_view title);
// "Screenshot of TITLE 2026-12-16 19-30-05", a slash in the title written '-': what it is saved
// as.
std::string WindowScreenshotSaveName(std::string_view title, std::time_t taken);

// Said, and shown in the error box, when there is no picture to paste or take.
constexpr const char* kNoClipboardPictureText = "No picture on the clipboard";
constexpr const char* kClipboardTooLargeText = "The picture on the clipboard is too large";
constexpr const char* kNoScreenshotText = "Screenshots are not available on this desktop";

// The load of the file `path`: the first page of the document it holds (document/document.h),
// with its resolution and its text.
PictureLoader FileLoader(std::string path);

// The load of a file's bytes held in memory (what another program copied), recognised by its
// content as a file is, and decoded by the same loaders.
PictureLoader BytesLoader(std::vector<uint8_t> bytes);

// The load of page `page` (from 0) of `document`.
PictureLoader PageLoader(DocumentPtr document, int page);

// Said when there is no page to turn to.
constexpr const char* kNoNextPageText = "No next page";
constexpr const char* kNoPreviousPageText = "No previous page";

// The request to open page `page` of the current document, as current_document_name; nothing
// when the current document has no such page (or there is none).
std::optional<OpeningRequest> PageOpening(int page);

// "letter page 2.pdf": what a saved copy of page `page` of `document` is called, given the
// document's save name; the save name itself for a document that does not tell its pages.
std::string PageSaveName(const std::string& save_name, const Document* document, int page);

// The request to open a picture that is no file, named `name` and saved as `save_name`; a
// failed load says "Error loading NAME".
OpeningRequest DataOpening(std::string name, std::string save_name, PictureLoader load);

// The request to open the file `path`, loaded by `loader` (FileLoader when it is empty), with
// the path put into current_path. Nothing, leaving current_path as it was, when the path cannot
// be taken (SetCurrentPath): the caller reports it as a failed load.
std::optional<OpeningRequest> FileOpening(std::string_view path,
                                          const std::function<PictureLoader(std::string)>& loader);

// What an opening gives the window: the picture loaded, and its sound made with `heard_with`.
struct OpenedPicture {
  std::string name, save_name, error;
  std::optional<ScreenPlace> screen;
  std::string note;
  LoadedPicture picture;  // its image null when the load failed
  Preferences heard_with;
  PictureSound sound;
};

// Makes `opened`, which must hold an image, the current picture, and its sound the current
// sample.
void OpenImage(OpenedPicture opened);

class PictureOpening {
 public:
  explicit PictureOpening(std::function<void()> ended);
  // Abandons the opening that counts; waits for no thread.
  ~PictureOpening();
  PictureOpening(const PictureOpening&) = delete;
  PictureOpening& operator=(const PictureOpening&) = delete;

  // Starts loading `request` on a thread of its own, abandoning any opening before it; the
  // picture's sound is made with current_preferences as they are now.
  void Start(OpeningRequest request);

  // True while the opening that counts runs; its name.
  bool opening() const { return current_ != nullptr; }
  const std::string& name() const;

  // Abandons the opening that counts; true when there was one.
  bool Abandon();

  // On the window's thread, after `ended`: what the opening that counts loaded, once it has
  // ended; nothing while it runs, or when it was abandoned.
  std::optional<OpenedPicture> TakeEnded();

  // How many loads have not ended yet, the abandoned ones included.
  int Unfinished() const { return shared_->unfinished.load(); }

 private:
  struct Job;
  // What the owner shares with the loads' threads, which may outlive it.
  struct Shared {
    std::mutex mutex;
    std::function<void()> ended;  // emptied when the owner goes
    std::atomic<int> unfinished{0};
  };

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Job> current_;
};
