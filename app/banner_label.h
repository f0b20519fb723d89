// The program's face in the window: the banner (the name in Braille, drawn by viewer/banner.h)
// as a label a screen reader reads as an image named "Sonigraf", and the icon (viewer/icon.h)
// for the window's frame and the task switcher.
#pragma once

#include <QIcon>

class QLabel;
class QWidget;

// The banner in a sunken frame at `left`, `top` of `parent`.
QLabel* MakeBannerLabel(QWidget* parent, int left, int top);

// The icon at 48 and 128 pixels, which a desktop without the installed icon theme shows too.
QIcon ProgramIcon();
