/*
 * Turns a name, path, page or block of bytes into a request, runs its load on a detached thread,
 * and makes the result the current picture. A request's loader is a closure that owns what it
 * needs, so it can run after its maker has returned. Start wraps the request in a Job, the thread
 * fills the Job and raises `done`, TakeEnded moves the result out, and OpenImage spreads it over
 * the current_* globals. Those globals have no lock here, so the load's thread works only from the
 * Job and its copy of the preferences.
 */
#include "viewer/image_opening.h"

#include <thread>
#include <utility>

#include "document/open_document.h"
#include "sound/sound.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

std::string LoadErrorText(std::string_view path) {
  std::string text = "Error loading ";
  text += path;
  text += '\n';
  return text;
}

namespace {

// Page `page` of `document` (null: nothing), read whole, with its text.
LoadedPicture LoadPage(DocumentPtr document, int page) {
  // The document is handed over only once there is an image, so a failed load carries neither
  // document nor text.
  LoadedPicture loaded;
  if (document == nullptr) return loaded;
  std::unique_ptr<RowSource> rows = document->OpenPage(page);
  if (rows == nullptr) return loaded;
  loaded.image = ReadAllRows(*rows);
  loaded.resolution = rows->y_resolution();
  rows.reset();
  if (loaded.image == nullptr) return loaded;
  loaded.text = document->TextOfPage(page);
  loaded.document = std::move(document);
  loaded.page = page;
  return loaded;
}

}  // namespace

PictureLoader FileLoader(std::string path) {
  return [path = std::move(path)] { return LoadPage(OpenDocument(path.c_str()), 0); };
}

PictureLoader PageLoader(DocumentPtr document, int page) {
  // The lambda is not mutable, so each run passes on a copy of the pointer and the closure keeps
  // the document alive even if another becomes current meanwhile.
  return [document = std::move(document), page] { return LoadPage(document, page); };
}

std::string ScreenshotSaveName(std::time_t taken) {
  std::tm local{};
  localtime_r(&taken, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
  return std::string(kScreenshotName) + " " + text;
}

std::string WindowScreenshotName(std::string_view title) {
  if (title.empty()) return std::string(kScreenshotName) + " of a window";
  return std::string(kScreenshotName) + " of " + std::string(title);
}

std::string WindowScreenshotSaveName(std::string_view title, std::time_t taken) {
  std::string name = WindowScreenshotName(title);
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  // Cuts the leading "Screenshot" (10 characters) and keeps the space, so " 2026-12-16 19-30-05"
  // follows the title.
  return name + ScreenshotSaveName(taken).substr(std::string_view(kScreenshotName).size());
}

PictureLoader BytesLoader(std::vector<uint8_t> bytes) {
  // std::function copies its target, so the bytes sit behind a shared pointer and copies of the
  // loader share one buffer.
  auto held = std::make_shared<const FileBytes>(std::move(bytes));
  return [held = std::move(held)] { return LoadPage(OpenDocumentBytes(held), 0); };
}

std::string PageSaveName(const std::string& save_name, const Document* document, int page) {
  if (document == nullptr || !document->has_pages()) return save_name;
  // Before the ending, which starts at the last dot (a name that starts with its only dot has
  // none).
  const size_t dot = save_name.rfind('.');
  // With page 1, "letter.pdf" splits at 6 and gives "letter page 2.pdf"; ".notes" and "letter"
  // take the number at the end.
  const size_t at = dot == 0 || dot == std::string::npos ? save_name.size() : dot;
  return save_name.substr(0, at) + " page " + std::to_string(page + 1) + save_name.substr(at);
}

std::optional<OpeningRequest> PageOpening(int page) {
  if (current_document == nullptr || page < 0 || page >= current_document->page_count()) {
    return std::nullopt;
  }
  OpeningRequest request =
      DataOpening(current_document_name, current_document_name, PageLoader(current_document, page));
  // `name` stays the document's, because OpenImage stores it as current_document_name and derives
  // the page's name from that.
  request.opening_name = PageName(current_document_name, current_document.get(), page);
  request.error = LoadErrorText(request.opening_name);
  // What Save sound as offers stays the file's own name, with the page's number.
  request.save_name = current_document_save_name;
  return request;
}

OpeningRequest DataOpening(std::string name, std::string save_name, PictureLoader load) {
  // Has to come before `name` is moved from below.
  std::string error = LoadErrorText(name);
  return {std::move(name),
          std::move(save_name),
          std::move(error),
          std::move(load),
          std::nullopt,
          "",
          {}};
}

std::optional<OpeningRequest> FileOpening(std::string_view path,
                                          const std::function<PictureLoader(std::string)>& loader) {
  if (!SetCurrentPath(path)) return std::nullopt;
  const std::string name(FileNamePart(path));
  return OpeningRequest{name,
                        name,
                        LoadErrorText(path),
                        loader ? loader(std::string(path)) : FileLoader(std::string(path)),
                        std::nullopt,
                        "",
                        {}};
}

namespace {

// Leaves out loop_mode alone. A new preference that alters the samples must be compared here, or
// OpenImage would adopt a sound made with its old value.
bool SameSound(const Preferences& a, const Preferences& b) {
  return a.sample_rate == b.sample_rate && a.channel == b.channel && a.direction == b.direction &&
         a.listening_size == b.listening_size && a.style == b.style && a.emphasis == b.emphasis;
}

}  // namespace

void OpenImage(OpenedPicture opened) {
  LoadedPicture& picture = opened.picture;
  current_document = std::move(picture.document);
  current_page = picture.page;
  current_page_text = std::move(picture.text);
  current_document_name = std::move(opened.name);
  // Built from the globals just set, so the document, page and document name must be assigned
  // first.
  current_image_name = PageName(current_document_name, current_document.get(), current_page);
  current_document_save_name = std::move(opened.save_name);
  current_save_name =
      PageSaveName(current_document_save_name, current_document.get(), current_page);
  current_image = std::move(picture.image);
  current_resolution = picture.resolution;
  current_screen_place = opened.screen;
  // The loop mode is how a sound is played, not what it is.
  if (SameSound(opened.heard_with, current_preferences)) {
    SoundAdopt(std::move(opened.sound));
  } else {
    SoundUpdate(current_image.get());
  }
}

struct PictureOpening::Job {
  Job(OpeningRequest request, const Preferences& preferences) : request(std::move(request)) {
    opened.heard_with = preferences;
  }
  OpeningRequest request;
  OpenedPicture opened;  // written by the job's thread before `done`
  // Seeing true also makes the thread's writes to `opened` visible, so TakeEnded reads them
  // without a lock.
  std::atomic<bool> done{false};
};

PictureOpening::PictureOpening(std::function<void()> ended) : shared_(std::make_shared<Shared>()) {
  shared_->ended = std::move(ended);
}

PictureOpening::~PictureOpening() {
  Abandon();
  // The lock waits out a callback already running, and clearing `ended` under it prevents later
  // ones, so no thread calls the owner after this. The callback must not destroy this object,
  // since its thread holds the same mutex.
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->ended = nullptr;
}

const std::string& PictureOpening::name() const {
  static const std::string kNone;
  if (!current_) return kNone;
  const OpeningRequest& request = current_->request;
  return request.opening_name.empty() ? request.name : request.opening_name;
}

void PictureOpening::Start(OpeningRequest request) {
  Abandon();
  current_ = std::make_shared<Job>(std::move(request), current_preferences);
  // Counted before the thread exists, so its decrement cannot come first.
  ++shared_->unfinished;
  // The thread holds the job and the shared part; an abandoned job goes, with its picture,
  // when its thread lets go of it.
  std::thread([job = current_, shared = shared_]() mutable {
    OpenedPicture& opened = job->opened;
    opened.picture = job->request.load();
    if (opened.picture.image)
      opened.sound = MakePictureSound(*opened.picture.image, opened.heard_with);
    job->done.store(true);
    // Let go before the count drops: an abandoned job's picture is already freed when Unfinished
    // reaches 0.
    job.reset();
    const std::lock_guard<std::mutex> lock(shared->mutex);
    --shared->unfinished;
    // An abandoned load calls this too; TakeEnded then finds no current job, or looks at the newer
    // one's `done`.
    if (shared->ended) shared->ended();
  }).detach();
}

bool PictureOpening::Abandon() {
  if (!current_) return false;
  current_.reset();
  return true;
}

std::optional<OpenedPicture> PictureOpening::TakeEnded() {
  if (!current_ || !current_->done.load()) return std::nullopt;
  // Emptying current_ ends the opening: opening() turns false and a second call returns nothing.
  const std::shared_ptr<Job> job = std::move(current_);
  OpenedPicture opened = std::move(job->opened);
  opened.name = std::move(job->request.name);
  opened.save_name = std::move(job->request.save_name);
  opened.error = std::move(job->request.error);
  opened.screen = job->request.screen;
  opened.note = std::move(job->request.note);
  return opened;
}
