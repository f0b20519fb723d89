// What the viewer's window tests share: a fresh window for each test, driven as a user (and a
// screen reader) would drive it, and the ways to read back what it showed and sounded.
//
// The window runs on Qt's offscreen platform. The sound device stays closed in most tests:
// the mixer then renders offline, so what a Play would make the speaker say is read back
// exactly with mixer_render.
//
// Each viewer test program takes its main(), which makes the QApplication every window needs,
// from viewer_main.cpp (Qt's offscreen platform) or screen_main.cpp (a virtual X server).
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "image/image.h"
#include "tests/support/test_support.h"

// Texts in test failure messages as they read.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

// A message box the program showed, as the user saw it.
struct Message {
  QString caption, text;
  QMessageBox::Icon icon;
  QWidget* owner;
  bool busy_pointer;
};

// Runs `action`, reading and dismissing with OK every message box it shows.
std::vector<Message> Messages(const std::function<void()>& action);

QString ErrorLoading(const std::string& path);

std::vector<int16_t> SoundOf(const Image& image, int32_t channel, int32_t direction);

// What the speaker would give out over the next `frames` frames.
std::vector<int16_t> Heard(size_t frames);

std::vector<int16_t> Silence(size_t frames);

QAccessibleInterface* Accessible(QObject* object);

// What the screen reader reads out from the status line: its name each time it starts showing
// (see app/status_line.h).
class Spoken : public QObject {
 public:
  explicit Spoken(QWidget* status) : status_(status) { status->installEventFilter(this); }
  ~Spoken() override { status_->removeEventFilter(this); }
  // What was said since the last call.
  std::vector<QString> Take() { return std::exchange(said_, {}); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show)
      said_.push_back(Accessible(status_)->text(QAccessible::Name));
    return false;
  }

 private:
  QWidget* status_;
  std::vector<QString> said_;
};

using Said = std::vector<QString>;

// A menu item as a screen reader finds it: by the names along its path from the menu bar.
QAccessibleInterface* MenuItem(MainWindow& window, const QStringList& path);

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new window, as at the program's start.
  void Restart();

  // A noise picture written to `name` in the working folder.
  ImagePtr Picture(const std::string& name, int width, int height, uint32_t seed = 1);

  // Chooses "&Open" and picks `path` in the dialog, and lets the window run until the picture
  // has opened or failed to.
  std::vector<Message> Open(const std::string& path);

  // Lets the window run until no picture is being opened.
  void WaitForOpening();

  // Chooses "Save &sound as…" and picks `path` in the dialog, or cancels it.
  std::vector<Message> SaveSoundAs(const std::optional<std::string>& path);

  // Chooses "Save p&icture as…" and picks `path` in the dialog, or cancels it.
  std::vector<Message> SavePictureAs(const std::optional<std::string>& path);

  // Chooses "&Paste picture" and lets the window run until what it opened has opened.
  std::vector<Message> Paste();

  std::vector<Message> Drop(const QList<QUrl>& urls);
  // Drops `data` on the window, and lets the window run until what it opened has opened.
  std::vector<Message> Drop(const QMimeData& data);

  QUrl Url(const std::string& name);

  // What a screen reader reads as the window's title.
  QString Title();

  // What a screen reader reads after the title when the window becomes active again.
  QString HeardOnReturn();

  // The checked item of each preference group, as a screen reader finds them.
  std::vector<int> CheckedIds();

  TempDir dir_;
  std::filesystem::path saved_folder_;
  std::unique_ptr<MainWindow> window_;
  std::optional<std::string> choice_;
  std::vector<std::string> offered_;
  // The same for the Save sound as dialog.
  std::optional<std::string> sound_choice_;
  std::vector<std::string> offered_sounds_;
  // The same for the Save picture as dialog.
  std::optional<std::string> picture_choice_;
  std::vector<std::string> offered_pictures_;
};
