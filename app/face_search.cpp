#include "app/face_search.h"

#include "app/picture_view.h"
#include "viewer/sonigraf.h"

FaceSearch::FaceSearch(WindowState& window, QObject* parent) : QObject(parent), window_(window) {
  // A search's thread only asks the window's thread to look.
  finding_ = std::make_unique<FaceFinding>([this] {
    QMetaObject::invokeMethod(
        this, [this] { Ended(); }, Qt::QueuedConnection);
  });
  slow_.setSingleShot(true);
  slow_.setInterval(kSlowFindingMs);
  connect(&slow_, &QTimer::timeout, this, [this] {
    if (finding_->finding()) window_.Say(kFindingFacesText);
  });
}

FaceSearch::~FaceSearch() {
  // Waits for the search threads while this object can still take their calls; the calls they
  // post are dropped with it.
  finding_.reset();
}

void FaceSearch::Want(Need need) {
  if (current_image == nullptr) return;
  if (finding_->kept()) return Answer(need, *finding_->kept());
  waiting_ = need;
  if (finding_->finding()) return;
  if (!finding_->Start(*current_image, current_image_name)) {
    waiting_.reset();
    window_.ShowError("Not enough memory to find the faces in " + current_image_name + "\n");
    return;
  }
  slow_.start();
}

bool FaceSearch::Stop() {
  if (!finding_->Stop()) return false;
  slow_.stop();
  waiting_.reset();
  window_.Say(kFindingStoppedText);
  return true;
}

void FaceSearch::PictureOpened() {
  finding_->Forget();
  slow_.stop();
  waiting_.reset();
}

void FaceSearch::Ended() {
  std::optional<FaceFinding::Found> found = finding_->TakeEnded();
  if (!found) return;  // an abandoned search, or one still running
  slow_.stop();
  window_.Picture()->SetFaces(found->faces);
  if (const std::optional<Need> need = std::exchange(waiting_, std::nullopt)) Answer(*need, *found);
}

void FaceSearch::Answer(Need need, const FaceFinding::Found& found) {
  switch (need) {
    case Need::kDescribe:
      return window_.Say(DescribeText(*current_image, found.faces));
    case Need::kCheck:
      return window_.Say(found.CheckText());
    case Need::kFirstFace:
      if (found.faces.empty()) return window_.Say(NoFacesFoundText(found.name));
      return window_.Picture()->ToFace(true);
  }
}
