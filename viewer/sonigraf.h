// Sonigraf's viewer: the program-wide state and the texts the window shows.
//
// The viewer holds one picture at a time. Its path arrives from the Open dialog or a drop
// into current_path, an opening (viewer/image_opening.h) loads it into current_image and the
// sound output rebuilds the sound from it. Everything runs on the window's thread, but the
// loading of a picture and the reading of its text, which have threads of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "image/image.h"

constexpr const char* kProgramName = "Sonigraf";

// The program's version is the project's, as the build gives it (CMake's project version):
// `sonigraf --version` prints kVersionLine, and the About box begins with it.
#define SONIGRAF_VERSION_LINE "Sonigraf " SONIGRAF_VERSION
constexpr const char* kVersionLine = SONIGRAF_VERSION_LINE;

// The name the desktop knows the program by: its desktop entry, icon and AppStream metainfo
// are named after it, and a Wayland compositor matches the window to its entry by it.
constexpr const char* kDesktopId = SONIGRAF_DESKTOP_ID;

// current_path holds a path of up to 999 bytes and its terminating zero. A longer path is
// refused whole rather than cut short into the name of some other file.
constexpr size_t kPathSize = 1000;

// The last path chosen or dropped; the Open dialog starts from it. Empty at start.
extern char current_path[kPathSize];
// The picture being sounded, or null before the first successful opening.
extern ImagePtr current_image;
// The resolution current_image's file states, in dots per inch down the picture; 0 when it
// states none. Reading its text tells Tesseract the size of its type by it.
extern int32_t current_resolution;

// Where a picture taken from the screen by this program lay on the screen: the screen's point
// (in the screen's own pixels, every monitor counted) of the picture's top-left pixel.
struct ScreenPlace {
  int32_t left = 0, top = 0;
};
// current_image's place on the screen when it is a screenshot this program took, which may be
// clicked on; nothing for a picture from a file or the clipboard.
extern std::optional<ScreenPlace> current_screen_place;

// The document current_image is a page of (document/document.h: a picture is a document of
// one page), and which page, from 0; null for a picture that is no file's (a screenshot).
extern DocumentPtr current_document;
extern int current_page;
// The text the current page holds as text (a PDF made as text), read with it; else nothing,
// and its text is recognised.
extern std::optional<PageText> current_page_text;
// The file-name part of the current document's path, or what a picture that is no file's is
// called ("Pasted picture", "Screenshot", "Screenshot of TITLE").
extern std::string current_document_name;
// What the current picture is called, as the title shows it: current_document_name, and for a
// document of pages the page ("letter.pdf, page 2 of 5"); empty before the first successful
// opening.
extern std::string current_image_name;
// What a saved copy of the current picture or its sound is called, before its ending: its
// file's name, "Pasted picture", or the screenshot's "Screenshot 2026-12-16 19-30-05"; a page of
// a document of pages adds its number ("letter page 2.pdf").
extern std::string current_save_name;
// The current document's save name, with no page: what a page turned to adds its number to.
extern std::string current_document_save_name;
// The languages text is recognised in, Tesseract's codes joined by '+' ("deu+eng"): the
// Preferences menu's choice (text/languages.h gives its default).
extern std::string current_text_languages;

// Copies `path` into current_path. False, leaving current_path as it was, for a path that
// does not fit (more than 999 bytes) or holds a zero byte: either would open another name.
bool SetCurrentPath(std::string_view path);

constexpr const char* kSoundErrorText = "Error initializing sound";
constexpr const char* kSaveErrorText = "Error saving settings";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kAboutCaption = "Info";
// What a screen reader calls the About box; its caption stays the program's "Info".
constexpr const char* kAboutName = "About Sonigraf";
constexpr const char* kAboutText =
    SONIGRAF_VERSION_LINE "\n\nThe best image viewer for the blind and visually impaired.\n";
