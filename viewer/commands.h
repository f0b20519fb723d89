// The command ids of the window's buttons and menu. The window keeps them as its actions'
// data and sends every command through one dispatcher, so the ids are the commands.
#pragma once

enum CommandId : int {
  kPlayButton = 1000,
  kStopButton = 1001,
  kOpenCommand = 40001,
  kExitCommand = 40002,
  kAboutCommand = 40003,
  kSaveSoundCommand = 40030,
  kPasteCommand = 40036,
  kScreenshotCommand = 40037,
  kSavePictureCommand = 40038,
  // The File menu's pages of a document.
  kNextPageCommand = 40048,
  kPreviousPageCommand = 40049,
  kSaveCommand = 40019,
  // The Sound menu: listening to the current picture.
  kPlayCommand = 40020,
  kPauseCommand = 40021,
  kStopCommand = 40022,
  kBackCommand = 40023,
  kForwardCommand = 40024,
  kWhereCommand = 40025,
  // The Picture menu: exploring the picture.
  kExploreCommand = 40033,
  kDescribeCommand = 40034,
  kReadTextCommand = 40035,
  kCheckPhotoCommand = 40042,
  // Enter on the picture: its sound from the cursor (no menu item).
  kPlayFromCursorCommand = 40039,
  kWindowScreenshotCommand = 40040,
  // The Picture menu: acting on the screen a screenshot was taken of, and finding text.
  kClickCommand = 40041,
  kDoubleClickCommand = 40047,
  kRightClickCommand = 40043,
  kFindCommand = 40044,
  kFindNextCommand = 40045,
  kFindPreviousCommand = 40046,
  // The preference commands' ids are in viewer/preference_table.h; the text languages' items
  // follow from here, one for each installed language, in the menu's order.
  kFirstTextLanguageCommand = 40100,
  kTextLanguageCommandEnd = 40400,
};
