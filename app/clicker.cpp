/*
 * Makes one click on the real screen from a spot in a screenshot, as a chain of callbacks. Click
 * settles the spot, has the screen taken again, compares the two and only then presses. clicking_
 * stays set along the whole chain, so each way out must clear it: GiveUp does so for the failures,
 * the last callback for the success.
 */
#include "app/clicker.h"

#include "app/picture_view.h"
#include "app/qt_image.h"
#include "app/screen_capture.h"
#include "app/screen_pointer.h"
#include "viewer/sonigraf.h"

Clicker::Clicker(WindowState& window, QObject* parent)
    : QObject(parent), window_(window), pointer_(new ScreenPointer(this)) {}

void Clicker::Click(ClickKind kind) {
  if (current_image == nullptr || clicking_ || window_.Capture()->taking()) return;
  const Explorer& explorer = window_.Picture()->explorer();
  if (!current_screen_place || explorer.empty()) {
    window_.Say(kOnlyScreenshotClickedText);
    return;
  }
  if (!pointer_->Available()) {
    window_.ShowError(kNoClickingText);
    return;
  }
  clicking_ = true;
  const ClickSpot spot = explorer.ClickTarget();
  // Copied, because the current picture and its place can change before the callbacks run.
  const ScreenPlace place = *current_screen_place;
  window_.Say(ClickingText(kind, spot));
  // The window stays aside after the screen is taken: it comes back only when nothing is
  // clicked.
  window_.Capture()->Take(
      [this](bool aside) {
        if (aside) window_.StepAside(true);
      },
      [this, kind, spot, place](Screenshot screen) {
        const ImagePtr now = FromQImage(screen.image);
        if (now == nullptr) return GiveUp(kNoScreenshotText, true);
        // The picture may have been replaced meanwhile, by a start handed over from another.
        if (current_image == nullptr || !current_screen_place ||
            ScreenChanged(*current_image, place, spot.box, *now, screen.place)) {
          return GiveUp(kScreenChangedText, false);
        }
        // The spot counts from the screenshot's corner, the pointer from the screen's: a spot at x
        // 40 in a picture whose left is 100 is pressed at 140.
        const QPoint at(place.left + spot.x, place.top + spot.y);
        pointer_->Click(at, screen.image.size(), kind, [this](bool pressed) {
          if (!pressed) return GiveUp(kNoClickingText, true);
          clicking_ = false;
          window_.Minimise();
        });
      });
}

void Clicker::GiveUp(const std::string& text, bool error) {
  clicking_ = false;
  window_.StepAside(false);
  if (error) {
    window_.ShowError(text);
  } else {
    window_.SayOnReturn(text);
  }
}
