// Opening pictures in the window: a file chosen in the Open dialog, named on the command line
// or dropped on the window, and a picture pasted, dropped as data or taken from the screen.
// The picture is loaded on a thread of its own
// (viewer/image_opening.h), so that the window goes on answering meanwhile: the menus, Where
// am I, Play and Stop of the sound there is.
//
// While a load runs the pointer is busy, and when it takes more than half a second "Opening
// NAME" is said, once. Escape abandons it, saying "Opening stopped"; opening another picture
// abandons it too. Either way the picture before it stays, with its title, sound and text.
//
// When the load ends the picture is made current, as the Open command always made it: the new
// title, the sound made, a reading of the last picture's text stopped (what was found in a page
// kept for that page, while pages of the same document are turned). Opened by the menu or
// the command line, its sound waits for Play, which has the focus, and its facts are heard with
// the window (said, after "Opening NAME"); dropped, it starts sounding at once, and its facts
// are said; a page turned to keeps the focus where it was, and its facts are said. Asked to, the
// picture's text is then read at once (`sonigraf --read-text`), the picture taking the focus in
// Play's place, so that T walks the text's lines. A picture
// that cannot be loaded gets the error box over the window, the focus going back where it was.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

#include "app/window_state.h"
#include "viewer/image_opening.h"

class QMimeData;

class PictureOpener : public QObject {
  Q_OBJECT

 public:
  // How a file is loaded: FileLoader, or a test's stand-in.
  using LoaderMaker = std::function<PictureLoader(std::string path)>;

  PictureOpener(WindowState& window, QObject* parent);

  using Facts = WindowState::Facts;
  // Opens `path` as the Open command opens the file the user chose, its facts heard as
  // `facts` says.
  void Open(const std::string& path, Facts facts);
  // Opens a picture that is no file (viewer/image_opening.h's DataOpening) as Open opens one.
  void OpenData(OpeningRequest request, Facts facts);
  // Opens the page `step` pages on from the current one (from the page being opened, when a
  // turn is under way: pressed twice, the key goes two pages on), its facts said and the focus
  // staying where it is; or says "No next page", "No previous page".
  void TurnPage(int step);
  // Reads the text of the picture being opened as soon as it has opened; nothing when none is
  // being opened.
  void ReadTextOnceOpened() { read_text_ = opening(); }

  // True when `data`, dragged over the window, holds something to open.
  static bool CanOpen(const QMimeData& data);
  // Opens what was dropped (app/clipboard_picture.h: the first file, else picture data) and
  // plays it, once the drop is over: a message box must never hold up the program it was
  // dragged from.
  void Drop(const QMimeData& data);

  // Escape: abandons the opening, saying so. True when there was one.
  bool Abandon();
  // True while a picture is being loaded.
  bool opening() const { return opening_.opening(); }
  // How many loads have not ended, abandoned ones included.
  int Unfinished() const { return opening_.Unfinished(); }

  void SetLoaderMaker(LoaderMaker maker) { loader_maker_ = std::move(maker); }

 signals:
  // An opening has ended, opened or not: the commands' states may have changed.
  void Ended();

 protected:
  // Notes when the window becomes active, for the picture the program started with.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What happens once the picture is there.
  enum class Then {
    kWaitForPlay,  // Play focused, the facts heard with the window
    kSayFacts,     // Play focused, the facts said
    kAtStart,      // Play focused, the facts heard with the window or, once it is active, said
    kPlay,         // playing at once, the facts said
    kTurned,       // a page turned to: the facts said, the focus where it was
  };
  static Then ThenOf(Facts facts);

  void Start(const std::string& path, Then then);
  void Start(OpeningRequest request, Then then);
  // On the window's thread, when a load may have ended.
  void Finish();
  void SetBusy(bool busy);

  WindowState& window_;
  LoaderMaker loader_maker_;
  Then then_ = Then::kWaitForPlay;
  QTimer slow_;
  bool said_opening_ = false;  // "Opening NAME" has been said of the opening that counts
  // Since the window last became active or inactive, once a picture has been opened at the
  // start; not valid before.
  QElapsedTimer activation_;
  bool watching_window_ = false;
  bool read_text_ = false;
  bool busy_ = false;
  int turning_to_ = -1;     // the page a turn under way opens, -1 when no turn is under way
  PictureOpening opening_;  // last: its loads' calls go before the rest
};
