#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

#include "app/accessibility.h"
#include "app/banner_label.h"
#include "app/clicker.h"
#include "app/face_search.h"
#include "app/help_menu.h"
#include "app/message_box.h"
#include "app/picture_menu.h"
#include "app/picture_opener.h"
#include "app/picture_view.h"
#include "app/preferences_menu.h"
#include "app/screen_capture.h"
#include "app/sound_menu.h"
#include "app/status_line.h"
#include "app/text_reader.h"
#include "app/x11_desktop.h"
#include "viewer/commands.h"
#include "viewer/listening_text.h"
#include "viewer/sonigraf.h"
#include "viewer/title.h"

namespace {

// A fixed dialog with a minimise box and a close box, and no maximise box.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// The window's face, in pixels: 247 x 55 dialog units of an 8-point font below the menu, the
// status line under the buttons, and the picture under that.
constexpr int kContentWidth = 370, kContentHeight = 366;
constexpr int kButtonWidth = 75, kButtonHeight = 23, kButtonTop = 65;
constexpr int kStatusTop = 92, kStatusHeight = 20;
constexpr int kPictureTop = 118, kPictureWidth = 320, kPictureHeight = 240;

QString FromBytes(const std::string& text) {
  return QFile::decodeName(QByteArray::fromStdString(text));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QDialog(parent, kWindowFlags) {
  InstallAccessibility();
  setWindowIcon(ProgramIcon());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // no resizing, so no maximising
  auto* menu_bar = new QMenuBar(this);
  menu_bar->setAccessibleName(tr("Menu"));
  layout->setMenuBar(menu_bar);
  auto* content = new QWidget(this);
  content->setFixedSize(kContentWidth, kContentHeight);
  layout->addWidget(content);
  BuildContent(content);
  text_ = new TextReader(*this, this);
  faces_ = new FaceSearch(*this, this);
  opener_ = new PictureOpener(*this, this);
  capture_ = new ScreenCapture(this);
  clicker_ = new Clicker(*this, this);
  // On X11, which window is active is watched from before this one first shows: the window
  // the user came from is the one a screenshot of the window alone takes.
  X11Desktop::Get();
  connect(opener_, &PictureOpener::Ended, this, &MainWindow::OpeningEnded);
  // The menus, last: they work on the controls.
  auto file_menu = std::make_unique<FileMenu>(menu_bar, *this);
  file_menu_ = file_menu.get();
  menus_.push_back(std::move(file_menu));
  menus_.push_back(std::make_unique<SoundMenu>(menu_bar, *this));
  menus_.push_back(std::make_unique<PictureMenu>(menu_bar, *this));
  menus_.push_back(std::make_unique<PreferencesMenu>(menu_bar, *this));
  menus_.push_back(std::make_unique<HelpMenu>(menu_bar, *this));
  setAcceptDrops(true);
  setAccessibleDescription(
      tr("Open a picture from the File menu, or drop one here, and Play sounds it."));
  SetTitle(TitleText(""));
  UpdateCommands();
  // No control has the keyboard focus at first: the window itself does, so a screen reader
  // announces its title. Tab then goes to Play.
  setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildContent(QWidget* content) {
  banner_ = MakeBannerLabel(content, 7, 7);

  play_ = new QPushButton(tr("Play"), content);
  play_->setGeometry(8, kButtonTop, kButtonWidth, kButtonHeight);
  play_->setAccessibleDescription(tr("Plays the picture's sound from its beginning"));
  connect(play_, &QPushButton::clicked, this, [this] { Command(kPlayButton); });

  stop_ = new QPushButton(tr("Stop"), content);
  stop_->setGeometry(90, kButtonTop, kButtonWidth, kButtonHeight);
  stop_->setAccessibleDescription(tr("Stops the sound"));
  connect(stop_, &QPushButton::clicked, this, [this] { Command(kStopButton); });
  setTabOrder(play_, stop_);

  status_ = new StatusLine(content);
  status_->setGeometry(8, kStatusTop, kContentWidth - 16, kStatusHeight);

  picture_ = new PictureView(content);
  picture_->setGeometry((kContentWidth - kPictureWidth) / 2, kPictureTop, kPictureWidth,
                        kPictureHeight);
  setTabOrder(stop_, picture_);
  connect(picture_, &PictureView::Show, status_, &StatusLine::AnnounceOnReturn);
}

QLabel* MainWindow::Status() const {
  return status_;
}

QAction* MainWindow::AddCommand(QMenu* menu, const char* text, int id) {
  auto* action = new QAction(QString::fromUtf8(text), menu);
  action->setData(id);
  menu->addAction(action);
  connect(action, &QAction::triggered, this, [this, id] { Command(id); });
  actions_[id] = action;
  return action;
}

QAction* MainWindow::Action(int id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::Command(int id) {
  for (const std::unique_ptr<MenuPart>& menu : menus_) {
    if (menu->Command(id)) break;
  }
  UpdateCommands();
}

void MainWindow::UpdateCommands() {
  for (const std::unique_ptr<MenuPart>& menu : menus_) menu->Update();
}

void MainWindow::OpenPicture(const std::string& path, Facts facts) {
  opener_->Open(path, facts);
}

void MainWindow::OpenData(OpeningRequest request, Facts facts) {
  opener_->OpenData(std::move(request), facts);
}

void MainWindow::TurnPage(int step) {
  opener_->TurnPage(step);
}

void MainWindow::StepAside(bool aside) {
  aside_ = aside;
  back_when_opened_ = !aside && opener_->opening();
  if (aside) {
    focus_aside_ = focusWidget();
    hide();
  } else if (!back_when_opened_) {
    Reappear(focus_aside_);
  }
}

void MainWindow::Minimise() {
  aside_ = false;
  back_when_opened_ = false;
  // The focus the window had is where the user finds it on coming back.
  if (focus_aside_ && focus_aside_->window() == this) focus_aside_->setFocus(Qt::OtherFocusReason);
  showMinimized();
}

void MainWindow::Reappear(QWidget* control) {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  ReturnFocus(control);
  // The user asked for the window (a screenshot, the desktop key): on X11 the window manager
  // is asked for it as a task bar asks, once it shows the window, and again until the window is
  // active (for a few seconds at most), which a window manager that keeps the focus from
  // windows asking for it themselves grants.
  X11Desktop* x11 = X11Desktop::Get();
  if (x11 == nullptr) return;
  auto* wait = new QTimer(this);
  wait->setInterval(50);
  connect(wait, &QTimer::timeout, this,
          [this, wait, x11, control = QPointer<QWidget>(control), tries = 0]() mutable {
            ++tries;
            if (isActiveWindow() || !isVisible() || tries > 100) return wait->deleteLater();
            // Hidden and shown again before the X server moved the focus away, the window still has
            // it; Qt's widgets forgot it when the window hid, and hear of it no more.
            if (QGuiApplication::focusWindow() == windowHandle()) {
              QApplication::setActiveWindow(this);
              ReturnFocus(control);
              return;
            }
            if (windowHandle() != nullptr && windowHandle()->isExposed() && tries % 4 == 1)
              x11->Activate(windowHandle());
          });
  wait->start();
}

void MainWindow::ComeToFront() {
  if (aside_ || back_when_opened_) return;  // it comes back by itself
  Reappear(focusWidget());
}

void MainWindow::CloseDialogs(std::function<void()> then, int tries) {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && modal != this) modal->close();
  // A dialog's own event loop ends once the code that showed it has gone on: until then, and
  // while there is another, it is looked at again (for two seconds at most: one that will not
  // close is left).
  const bool open =
      QApplication::activePopupWidget() != nullptr || (modal != nullptr && modal != this);
  if (open && tries < 200) {
    QTimer::singleShot(10, this, [this, then = std::move(then), tries]() mutable {
      CloseDialogs(std::move(then), tries + 1);
    });
    return;
  }
  then();
}

void MainWindow::OpeningEnded() {
  // Opened, the picture has put the focus where its sound or its text waits.
  if (std::exchange(back_when_opened_, false)) {
    Reappear(current_image != nullptr ? focusWidget() : focus_aside_.data());
  }
  UpdateCommands();
}

void MainWindow::setVisible(bool visible) {
  if (!visible && aside_) {
    QWidget::setVisible(false);
    return;
  }
  QDialog::setVisible(visible);
}

void MainWindow::StopWork() {
  opener_->Abandon();
  text_->Stop();
  faces_->Stop();
}

void MainWindow::TellFacts(bool now, const std::string& after) {
  const std::string facts = after.empty() ? PictureFacts() : PictureFacts() + ". " + after;
  if (now) {
    Say(facts);
  } else {
    SayOnReturn(facts);
  }
}

void MainWindow::Say(const std::string& text) {
  status_->Announce(FromBytes(text));
}

void MainWindow::SayOnReturn(const std::string& text) {
  status_->AnnounceOnReturn(FromBytes(text));
}

void MainWindow::ReturnFocus(QWidget* control) {
  if (control == nullptr || control->window() != this) control = this;
  control->setFocus(Qt::OtherFocusReason);
  activateWindow();
}

void MainWindow::FocusPlay() {
  ReturnFocus(play_);
}

void MainWindow::SetBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void MainWindow::ShowError(const std::string& text) {
  QWidget* before = focusWidget();
  ShowMessage(this, QMessageBox::Critical, kErrorCaption, text);
  ReturnFocus(before);
}

void MainWindow::SetTitle(const std::string& title) {
  // Qt reads "[*]" in a title as the place of a modified mark and "[*][*]" as a literal
  // "[*]"; the brackets round a file name must show as they are.
  setWindowTitle(FromBytes(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Escape would end a dialog; this window ends only by Exit or its close box. Enter with no
  // button focused presses nothing.
  const int key = event->key();
  if (event->matches(QKeySequence::Cancel) || key == Qt::Key_Escape || key == Qt::Key_Return ||
      key == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (PictureOpener::CanOpen(*event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  opener_->Drop(*event->mimeData());
}
