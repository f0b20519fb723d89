#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/accessibility.h"
#include "app/banner.h"
#include "app/commands.h"
#include "app/explore.h"
#include "app/icon.h"
#include "app/keyed_menu.h"
#include "app/listening_text.h"
#include "app/message_box.h"
#include "app/open_dialog.h"
#include "app/picture_menu.h"
#include "app/picture_view.h"
#include "app/preference_table.h"
#include "app/save_dialog.h"
#include "app/settings.h"
#include "app/sonigraf.h"
#include "app/sound_saving.h"
#include "app/status_line.h"
#include "app/text_reader.h"
#include "app/text_window.h"
#include "app/title.h"
#include "sound/sound.h"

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

// The Sound menu, its items read with their keys.
const KeyedItem kSoundMenu[] = {
    {kPlayCommand, "&Play", "F5", Qt::Key_F5},
    {kPauseCommand, "P&ause", "F6", Qt::Key_F6},
    {kStopCommand, "&Stop", "Escape", Qt::Key_Escape},
    {kBackCommand, "&Back", "Ctrl+Left", Qt::CTRL | Qt::Key_Left},
    {kForwardCommand, "&Forward", "Ctrl+Right", Qt::CTRL | Qt::Key_Right},
    {kWhereCommand, "&Where am I", "Ctrl+I", Qt::CTRL | Qt::Key_I},
};

QImage BannerImage() {
  const ImagePtr banner = DrawBanner();
  QImage image(banner->width, banner->height, QImage::Format_RGB32);
  for (int y = 0; y < banner->height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < banner->width; ++x) line[x] = 0xFF000000u | banner->at(x, y);
  }
  return image;
}

// The program's icon for the window's frame and the task switcher, which a desktop without
// the installed icon theme shows too.
QIcon WindowIcon() {
  QIcon icon;
  for (int size : {48, 128}) {
    const ImagePtr drawn = DrawIcon(size);
    const QImage image(reinterpret_cast<const uchar*>(drawn->pixels.get()), size, size,
                       QImage::Format_ARGB32);
    icon.addPixmap(QPixmap::fromImage(image.copy()));
  }
  return icon;
}

QString FromBytes(const std::string& text) {
  return QFile::decodeName(QByteArray::fromStdString(text));
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QDialog(parent, kWindowFlags),
      choose_file_(ChoosePicture),
      choose_sound_file_(ChooseSoundFile) {
  InstallAccessibility();
  setWindowIcon(WindowIcon());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // no resizing, so no maximising
  auto* menu_bar = new QMenuBar(this);
  menu_bar->setAccessibleName(tr("Menu"));
  layout->setMenuBar(menu_bar);
  BuildMenu();
  auto* content = new QWidget(this);
  content->setFixedSize(kContentWidth, kContentHeight);
  layout->addWidget(content);
  BuildContent(content);
  setAcceptDrops(true);
  setAccessibleDescription(
      tr("Open a picture from the File menu, or drop one here, and Play sounds it."));

  text_ = new TextReader(this, {[this](const std::string& text) { Say(text); },
                                [this](const std::string& text) { ShowError(text); },
                                [this](const std::string& name, const std::string& text) {
                                  // Back from the text, the window is heard with its facts,
                                  // not with "Reading text".
                                  TellFacts(false);
                                  QWidget* before = focusWidget();
                                  ShowTextWindow(this, name, text);
                                  ReturnFocus(before);
                                }});
  SetTitle(TitleText(""));
  LoadSettings();
  UpdateCommands();
  // No control has the keyboard focus at first: the window itself does, so a screen reader
  // announces its title. Tab then goes to Play.
  setFocus();
}

void MainWindow::BuildMenu() {
  QMenuBar* bar = findChild<QMenuBar*>();
  QMenu* file = bar->addMenu(tr("&File"));
  AddCommand(file, "&Open", kOpenCommand);
  AddCommand(file, "Save &sound as…", kSaveSoundCommand);
  file->addSeparator();
  AddCommand(file, "E&xit", kExitCommand);

  const auto add = [this](QMenu* menu, const char* text, int id) {
    return AddCommand(menu, text, id);
  };
  auto* sound = new CheckableMenu(tr("&Sound"), bar);
  bar->addMenu(sound);
  AddKeyedItems(sound, kSoundMenu, add);
  // Checked while the sound is paused.
  Action(kPauseCommand)->setCheckable(true);

  BuildPictureMenu(bar, add);

  QMenu* preferences = bar->addMenu(tr("&Preferences"));
  for (size_t g = 0; g < kPreferenceGroupCount; ++g) {
    auto* submenu = new CheckableMenu(QString::fromUtf8(kPreferenceGroups[g].text), preferences);
    preferences->addMenu(submenu);
    // One item of a group is checked at a time; a screen reader hears which.
    auto* group = new QActionGroup(submenu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const PreferenceItem& item : kPreferenceItems) {
      if (item.group != int(g)) continue;
      QAction* action = AddCommand(submenu, item.text, item.id);
      action->setCheckable(true);
      group->addAction(action);
    }
  }
  AddCommand(preferences, "S&ave", kSaveCommand);

  QMenu* help = bar->addMenu(tr("&Help"));
  AddCommand(help, "&About", kAboutCommand);
  MarkAllGroups();  // the defaults, until the settings file says otherwise
}

QAction* MainWindow::AddCommand(QWidget* menu, const char* text, int id) {
  auto* action = new QAction(QString::fromUtf8(text), menu);
  action->setData(id);
  menu->addAction(action);
  connect(action, &QAction::triggered, this, [this, id] { Command(id); });
  actions_[id] = action;
  return action;
}

void MainWindow::BuildContent(QWidget* content) {
  banner_ = new QLabel(content);
  banner_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  banner_->setLineWidth(1);
  banner_->setPixmap(QPixmap::fromImage(BannerImage()));
  banner_->setGeometry(7, 7, kBannerWidth + 2, kBannerHeight + 2);
  banner_->setAccessibleName(QString::fromUtf8(kBannerText));
  banner_->setAccessibleDescription(
      tr("A banner showing \"Sonigraf\" in Braille: black raised dots on grey dot positions."));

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
  connect(picture_, &PictureView::PlayFromCursor, this, &MainWindow::PlayFromCursor);
}

QLabel* MainWindow::Status() const {
  return status_;
}

QAction* MainWindow::Action(int id) const {
  const auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

void MainWindow::Command(int id) {
  switch (id) {
    case kPlayButton:
    case kPlayCommand:
      SoundPlay();
      break;
    case kStopButton:
      SoundStop();
      break;
    case kStopCommand:
      // Escape stops whatever is going on: the sound, and a reading of the picture's text.
      SoundStop();
      text_->Stop();
      break;
    case kReadTextCommand:
      text_->Read();
      break;
    case kPauseCommand:
      PauseCommand();
      break;
    case kBackCommand:
      MoveCommand(-1);
      break;
    case kForwardCommand:
      MoveCommand(1);
      break;
    case kWhereCommand:
      Say(Where());
      break;
    case kExploreCommand:
      if (current_image != nullptr) ExploreCommand(picture_);
      break;
    case kDescribeCommand:
      if (current_image != nullptr) Say(DescribeColours(*current_image));
      break;
    case kOpenCommand:
      OpenCommand();
      break;
    case kSaveSoundCommand:
      SaveSoundCommand();
      break;
    case kExitCommand:
      // Exactly what the close box does.
      reject();
      break;
    case kAboutCommand:
      ShowAbout();
      break;
    case kSaveCommand:
      SaveSettings();
      break;
    default:
      if (FindPreferenceItem(id) != nullptr) PreferenceCommand(id);
  }
  UpdateCommands();
}

void MainWindow::UpdateCommands() {
  // Play, Stop, a rebuilt sound or its end all leave it unpaused; only Pause pauses it.
  Action(kPauseCommand)->setChecked(SoundWhere().state == SoundState::kPaused);
  Action(kSaveSoundCommand)->setEnabled(current_image != nullptr);
  EnablePictureMenu([this](int id) { return Action(id); }, current_image != nullptr);
}

void MainWindow::OpenCommand() {
  QWidget* before = focusWidget();
  const std::optional<std::string> path = choose_file_(this, current_path);
  if (path) {
    OpenPicture(*path);
  } else {
    ReturnFocus(before);
  }
}

void MainWindow::OpenPicture(const std::string& path) {
  QWidget* before = focusWidget();
  // Opening by the menu only builds the sound; Play starts it, and has the focus.
  if (OpenPath(*this, path)) {
    ShowPicture();
    TellFacts(false);
    ReturnFocus(play_);
  } else {
    ReturnFocus(before);
  }
  UpdateCommands();
}

void MainWindow::SaveSoundCommand() {
  if (current_image == nullptr) return;
  QWidget* before = focusWidget();
  const std::optional<std::string> path =
      choose_sound_file_(this, SuggestedSoundPath(current_path, current_image_name));
  if (!path) {
    ReturnFocus(before);
    return;
  }
  SetBusy(true);
  const bool saved = SaveSound(*path);
  SetBusy(false);  // before the message box, which waits for the user
  if (!saved) ShowError(SaveSoundErrorText(*path));
  // A saved file changes nothing on the screen, so the success is said, as the window becomes
  // active again after the dialog.
  if (saved) status_->AnnounceOnReturn(FromBytes(SavedText(*path)));
  ReturnFocus(before);
}

void MainWindow::PauseCommand() {
  if (SoundPause()) {
    Say("Paused");
  } else if (SoundResume()) {
    Say("Playing");
  }
}

void MainWindow::ShowPicture() {
  picture_->SetPicture(current_image.get());
  text_->PictureOpened();
}

void MainWindow::PlayFromCursor() {
  SoundPlayFrom(picture_->explorer().StartSample(SoundWhere()));
  UpdateCommands();
}

void MainWindow::MoveCommand(int tenths) {
  SoundMove(tenths);
  Say(Where());
}

std::string MainWindow::Facts() const {
  if (current_image == nullptr) return "";
  return FactsText(current_image_name, current_image->width, current_image->height, SoundWhere());
}

std::string MainWindow::Where() const {
  return WhereText(SoundWhere(), Facts());
}

void MainWindow::TellFacts(bool now) {
  const QString facts = FromBytes(Facts());
  if (now) {
    status_->Announce(facts);
  } else {
    status_->AnnounceOnReturn(facts);
  }
}

void MainWindow::Say(const std::string& text) {
  status_->Announce(FromBytes(text));
}

void MainWindow::ReturnFocus(QWidget* control) {
  if (control == nullptr || control->window() != this) control = this;
  control->setFocus(Qt::OtherFocusReason);
  activateWindow();
}

void MainWindow::PreferenceCommand(int id) {
  const PreferenceItem& item = *FindPreferenceItem(id);
  ApplyPreference(item, &current_preferences);
  // The new sound is ready for the next Play; it does not start by itself. Its facts (a new
  // length) are heard when the menu closes and the window is read again.
  if (current_image != nullptr) {
    SoundUpdate(current_image.get());
    TellFacts(false);
  }
  MarkGroup(item.group, id);
}

void MainWindow::MarkGroup(int group, int selected_id) {
  for (const PreferenceItem& item : kPreferenceItems) {
    if (item.group != group) continue;
    if (QAction* action = Action(item.id)) action->setChecked(item.id == selected_id);
  }
}

void MainWindow::MarkAllGroups() {
  for (size_t g = 0; g < kPreferenceGroupCount; ++g)
    MarkGroup(int(g), CheckedItemId(int(g), current_preferences));
}

void MainWindow::LoadSettings() {
  ReadSettingsFile(kSettingsFile, &current_preferences);
  MarkAllGroups();
}

void MainWindow::SaveSettings() {
  if (!WriteSettingsFile(kSettingsFile, current_preferences)) ShowError(kSaveErrorText);
}

void MainWindow::ShowAbout() {
  QWidget* before = focusWidget();
  ShowMessage(this, QMessageBox::NoIcon, kAboutCaption, kAboutText, kAboutName);
  ReturnFocus(before);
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
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  // Only the first file is opened. It opens once the drop is over, so that a message box
  // never holds up the program the file was dragged from.
  if (urls.isEmpty()) return;
  const QString path = urls.first().toLocalFile();
  if (path.isEmpty()) return;
  const std::string bytes = QFile::encodeName(path).toStdString();
  QMetaObject::invokeMethod(
      this,
      [this, bytes] {
        // A dropped picture sounds at once.
        if (OpenPath(*this, bytes)) {
          ShowPicture();
          SoundPlay();
          TellFacts(true);
        }
        UpdateCommands();
      },
      Qt::QueuedConnection);
}
