// What the viewer says about the sound: the facts of a picture when it opens, and where the
// listener is. The window shows these texts in its status line and has them spoken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sound/sound.h"

// "1.7": samples / rate seconds, rounded to one decimal (a point, whatever the locale). "0.0"
// when there is no rate.
std::string SecondsText(size_t samples, int32_t rate);

// "gradient.tga: 160 by 120 pixels, 0.4 seconds": the picture's own size and how long its
// sound lasts.
std::string FactsText(std::string_view file_name, int32_t width, int32_t height,
                      const SoundPlace& sound);

// Where the listener is: "Row 57 of 240, 0.8 of 1.7 seconds" while the sound plays (in the
// scan style "Column 12 of 85, 0.2 of 1.3 seconds"), "Paused, row ..." while it is paused,
// "Stopped, " and the picture's facts while it is not playing, and "No picture" before any is open
// (`facts` empty). On a page of a document of pages (`page`, "Page 2 of 5"), the page comes first
// while the sound plays or is paused: "Page 2 of 5, row 57 of ...", "Paused, page 2 of 5, row
// ..."; the facts name it already.
std::string WhereText(const SoundPlace& sound, std::string_view facts, std::string_view page = {});

// "Page 2 of 5": the current page of a document of pages; "" for a picture.
std::string PagePlace();

// FactsText of the current picture (viewer/sonigraf.h) and its sound; empty before the first
// picture.
std::string PictureFacts();
