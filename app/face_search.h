// The window's side of finding faces: what needs the current picture's faces (Describe, the
// photo check, F and Shift+F on the picture) asks here, and is answered at once when they have
// been found, or once a search for them (viewer/face_finding.h) has ended. A search says
// "Finding faces" when it takes longer than half a second; Escape stops it ("Finding faces
// stopped"), and so does the opening of another picture. The faces found go to the picture,
// whose cells say them from then on.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/window_state.h"
#include "viewer/face_finding.h"

class FaceSearch : public QObject {
  Q_OBJECT

 public:
  // What the faces are needed for.
  enum class Need {
    kDescribe,   // Describe's sentence, the colours then the faces
    kCheck,      // the photo check's sentence
    kFirstFace,  // F or Shift+F before the picture's faces were known: the first face
  };

  FaceSearch(WindowState& window, QObject* parent);
  ~FaceSearch() override;

  // Answers `need` now when the current picture's faces are known, or once they have been
  // found; a later need takes the place of one still waiting.
  void Want(Need need);
  // Escape: abandons the search, saying so. True when there was one.
  bool Stop();
  // Another picture has opened: its search, and what was found, go.
  void PictureOpened();

  const FaceFinding& Finding() const { return *finding_; }

 private:
  // On the window's thread, after a search has ended.
  void Ended();
  void Answer(Need need, const FaceFinding::Found& found);

  WindowState& window_;
  QTimer slow_;
  std::optional<Need> waiting_;           // what the search under way is for
  std::unique_ptr<FaceFinding> finding_;  // last: its threads end before the rest goes
};
