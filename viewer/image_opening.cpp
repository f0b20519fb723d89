#include "viewer/image_opening.h"

#include <thread>
#include <utility>

#include "image/image_load.h"
#include "sound/sound.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

std::string LoadErrorText(std::string_view path) {
  std::string text = "Error loading ";
  text += path;
  text += '\n';
  return text;
}

PictureLoader FileLoader(std::string path) {
  return [path = std::move(path)] {
    LoadedPicture loaded;
    std::unique_ptr<RowSource> rows = OpenPicture(path.c_str());
    if (rows == nullptr) return loaded;
    loaded.image = ReadAllRows(*rows);
    loaded.resolution = rows->y_resolution();
    return loaded;
  };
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
  return name + ScreenshotSaveName(taken).substr(std::string_view(kScreenshotName).size());
}

PictureLoader BytesLoader(std::vector<uint8_t> bytes) {
  return [bytes = std::move(bytes)] {
    LoadedPicture loaded;
    std::unique_ptr<RowSource> rows = OpenPictureRows(bytes.data(), bytes.size(), "");
    if (rows == nullptr) return loaded;
    loaded.image = ReadAllRows(*rows);
    loaded.resolution = rows->y_resolution();
    return loaded;
  };
}

OpeningRequest DataOpening(std::string name, std::string save_name, PictureLoader load) {
  std::string error = LoadErrorText(name);
  return {std::move(name), std::move(save_name), std::move(error),
          std::move(load), std::nullopt,         ""};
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
                        ""};
}

namespace {

bool SameSound(const Preferences& a, const Preferences& b) {
  return a.sample_rate == b.sample_rate && a.channel == b.channel && a.direction == b.direction &&
         a.listening_size == b.listening_size && a.style == b.style && a.emphasis == b.emphasis;
}

}  // namespace

void OpenImage(OpenedPicture opened) {
  current_image_name = std::move(opened.name);
  current_save_name = std::move(opened.save_name);
  current_image = std::move(opened.picture.image);
  current_resolution = opened.picture.resolution;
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
  std::atomic<bool> done{false};
};

PictureOpening::PictureOpening(std::function<void()> ended) : shared_(std::make_shared<Shared>()) {
  shared_->ended = std::move(ended);
}

PictureOpening::~PictureOpening() {
  Abandon();
  const std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->ended = nullptr;
}

const std::string& PictureOpening::name() const {
  static const std::string kNone;
  return current_ ? current_->request.name : kNone;
}

void PictureOpening::Start(OpeningRequest request) {
  Abandon();
  current_ = std::make_shared<Job>(std::move(request), current_preferences);
  ++shared_->unfinished;
  // The thread holds the job and the shared part; an abandoned job goes, with its picture,
  // when its thread lets go of it.
  std::thread([job = current_, shared = shared_]() mutable {
    OpenedPicture& opened = job->opened;
    opened.picture = job->request.load();
    if (opened.picture.image)
      opened.sound = MakePictureSound(*opened.picture.image, opened.heard_with);
    job->done.store(true);
    job.reset();
    const std::lock_guard<std::mutex> lock(shared->mutex);
    --shared->unfinished;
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
  const std::shared_ptr<Job> job = std::move(current_);
  OpenedPicture opened = std::move(job->opened);
  opened.name = std::move(job->request.name);
  opened.save_name = std::move(job->request.save_name);
  opened.error = std::move(job->request.error);
  opened.screen = job->request.screen;
  opened.note = std::move(job->request.note);
  return opened;
}
