/*
 * Wraps the program's drawn banner and icon as a Qt label, which its parent owns, and a Qt icon.
 */
#include "app/banner_label.h"

#include <QLabel>
#include <QPixmap>

#include "app/qt_image.h"
#include "viewer/banner.h"
#include "viewer/icon.h"

QLabel* MakeBannerLabel(QWidget* parent, int left, int top) {
  auto* banner = new QLabel(parent);
  banner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  banner->setLineWidth(1);
  banner->setPixmap(QPixmap::fromImage(ToQImage(*DrawBanner())));
  // The frame's line takes 1 pixel on each side, so the label is 2 pixels wider and higher than
  // the picture.
  banner->setGeometry(left, top, kBannerWidth + 2, kBannerHeight + 2);
  banner->setAccessibleName(QString::fromUtf8(kBannerText));
  banner->setAccessibleDescription(QLabel::tr(
      "A banner showing \"Sonigraf\" in Braille: black raised dots on grey dot positions."));
  return banner;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {48, 128}) icon.addPixmap(QPixmap::fromImage(ToQImage(*DrawIcon(size), true)));
  return icon;
}
