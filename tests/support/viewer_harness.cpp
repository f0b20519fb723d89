/*
 * Drives the main window through its actions, drag events and accessibility tree, and collects
 * what it shows. Opening, saving, pasting and dropping run inside Messages, whose timer answers
 * message boxes while the triggering call is still blocked. File dialogs are replaced by choosers
 * that record the path offered and return the answer the test has set. The picture, name, voice
 * and preference globals are shared by the whole process, so the fixture resets them around each
 * test.
 */
#include "tests/support/viewer_harness.h"

#include <stdlib.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "image/writers/targa_write.h"
#include "sound/preferences.h"
#include "sound/sound.h"
#include "sound/waveform.h"
#include "viewer/preference_table.h"
#include "viewer/sonigraf.h"

std::vector<Message> Messages(const std::function<void()>& action) {
  std::vector<Message> seen;
  QTimer timer;
  timer.setInterval(5);
  // A modal box runs its own event loop, in which this timer still fires. The box is read before
  // OK is clicked, since the click ends it and lets the action go on.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    seen.push_back({box->windowTitle(), box->text(), box->icon(), box->parentWidget(),
                    QApplication::overrideCursor() != nullptr});
    box->button(QMessageBox::Ok)->click();
  });
  timer.start();
  action();
  return seen;
}

QString ErrorLoading(const std::string& path) {
  return QString::fromStdString("Error loading " + path + "\n");
}

std::vector<int16_t> SoundOf(const Image& image, int32_t channel, int32_t direction) {
  const SampleBlock block = BuildWaveform(image, channel, direction);
  std::vector<int16_t> frames(block.count);
  // Moves unsigned samples centred on 32768 to signed ones: 32768 becomes 0, 0 becomes -32768 and
  // 65535 becomes 32767.
  for (size_t i = 0; i < block.count; ++i) frames[i] = int16_t(int(block.samples[i]) - 32768);
  return frames;
}

std::vector<int16_t> Heard(size_t frames) {
  std::vector<int16_t> out(frames);
  mixer_render(out.data(), frames);
  return out;
}

std::vector<int16_t> Silence(size_t frames) {
  return std::vector<int16_t>(frames, 0);
}

QAccessibleInterface* Accessible(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

namespace {

// The accessible child of `parent` named `name`, or null.
QAccessibleInterface* ChildNamed(QAccessibleInterface* parent, const QString& name) {
  // A null parent gives null, so MenuItem can carry a failed step through the rest of its path and
  // return null.
  for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
    QAccessibleInterface* child = parent->child(i);
    if (child != nullptr && child->text(QAccessible::Name) == name) return child;
  }
  return nullptr;
}

}  // namespace

QAccessibleInterface* MenuItem(MainWindow& window, const QStringList& path) {
  QAccessibleInterface* at = Accessible(window.findChild<QMenuBar*>());
  for (const QString& name : path) {
    // A submenu's items hang below the item that opens it.
    if (at != nullptr && at->role() == QAccessible::MenuItem && at->childCount() == 1)
      at = at->child(0);
    at = ChildNamed(at, name);
  }
  return at;
}

void Viewer::SetUp() {
  saved_folder_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  current_path[0] = '\0';
  // Defaults are put back before Restart, so the new window is built with them in place.
  current_preferences = Preferences{};
  Restart();
}

void Viewer::TearDown() {
  // The window goes first, so it no longer exists while the sound and the globals are reset.
  window_.reset();
  SoundClose();
  current_image.reset();
  current_image_name.clear();
  current_save_name.clear();
  current_voice = 0;
  current_preferences = Preferences{};
  // Leaves the temporary folder before dir_ is destroyed, which happens only after TearDown.
  std::filesystem::current_path(saved_folder_);
}

void Viewer::Restart() {
  // Assigning alone would build the new window while the old one still existed.
  window_.reset();
  window_ = std::make_unique<MainWindow>();
  // The chooser reads choice_ when it is called, so a test can change the answer without a
  // restart; an empty optional stands for cancelling.
  window_->File()->SetFileChooser([this](QWidget* owner, const std::string& last_path) {
    EXPECT_EQ(owner, window_.get());
    offered_.push_back(last_path);
    return choice_;
  });
  window_->File()->SetSoundFileChooser([this](QWidget* owner, const std::string& suggested_path) {
    EXPECT_EQ(owner, window_.get());
    offered_sounds_.push_back(suggested_path);
    return sound_choice_;
  });
  window_->File()->SetPictureFileChooser([this](QWidget* owner, const std::string& suggested_path) {
    EXPECT_EQ(owner, window_.get());
    offered_pictures_.push_back(suggested_path);
    return picture_choice_;
  });
}

ImagePtr Viewer::Picture(const std::string& name, int width, int height, uint32_t seed) {
  ImagePtr image = NoiseImage(width, height, seed);
  EXPECT_TRUE(WriteFileBytes(name, EncodeTarga(*image)));
  return image;
}

std::vector<Message> Viewer::Open(const std::string& path) {
  choice_ = path;
  // The wait belongs inside the action, because Messages stops watching when it returns and a box
  // shown late in the load would go unanswered.
  return Messages([&] {
    window_->Action(40001)->trigger();
    WaitForOpening();
  });
}

void Viewer::WaitForOpening() {
  // The opening starts from the window's loop after a drop, and ends there after its load.
  QApplication::processEvents();
  // Without the pass through the events above, an opening that had not yet started would look
  // finished. A load still running after 60 seconds fails the test.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->Opener()->opening(); }, 60000));
}

std::vector<Message> Viewer::SaveSoundAs(const std::optional<std::string>& path) {
  sound_choice_ = path;
  return Messages([&] { window_->Action(40030)->trigger(); });
}

std::vector<Message> Viewer::SavePictureAs(const std::optional<std::string>& path) {
  picture_choice_ = path;
  return Messages([&] { window_->Action(40038)->trigger(); });
}

std::vector<Message> Viewer::Paste() {
  return Messages([&] {
    window_->Action(40036)->trigger();
    WaitForOpening();
  });
}

std::vector<Message> Viewer::Drop(const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  return Drop(data);
}

std::vector<Message> Viewer::Drop(const QMimeData& data) {
  const QPoint at(100, 60);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // A drag must enter and be accepted before it can drop. Both events only point to data, which
  // therefore has to outlive their delivery.
  QApplication::sendEvent(window_.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  return Messages([&] {
    QApplication::sendEvent(window_.get(), &drop);
    WaitForOpening();
  });
}

QUrl Viewer::Url(const std::string& name) {
  return QUrl::fromLocalFile(QString::fromStdString(dir_.File(name)));
}

QString Viewer::Title() {
  return Accessible(window_.get())->text(QAccessible::Name);
}

QString Viewer::HeardOnReturn() {
  return Accessible(window_.get())->text(QAccessible::Description);
}

std::vector<int> Viewer::CheckedIds() {
  std::vector<int> checked;
  for (const PreferenceItem& item : kPreferenceItems) {
    const QString group = QString(kPreferenceGroups[item.group].text).remove('&');
    // The ampersands that mark shortcut letters are removed to match the accessible names, so
    // "&Open" would be sought as "Open".
    QAccessibleInterface* entry =
        MenuItem(*window_, {"Preferences", group, QString(item.text).remove('&')});
    EXPECT_NE(entry, nullptr) << item.text;
    // A missing item has already failed the test; skipping it avoids a null dereference and lets
    // the rest be checked.
    if (entry == nullptr) continue;
    EXPECT_TRUE(entry->state().checkable) << item.text;
    if (entry->state().checked) checked.push_back(item.id);
  }
  return checked;
}
