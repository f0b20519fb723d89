// The program's pictures (image/image.h: pixel words, red in bits 16-23) and Qt's, both ways.
#pragma once

#include <QImage>

#include "image/image.h"
#include "viewer/image_opening.h"

// A copy of `image`: opaque, its pixel words' top byte unread; or, `with_alpha`, the top byte
// as each pixel's alpha (the icon's transparent corners).
QImage ToQImage(const Image& image, bool with_alpha = false);

// `image` as a picture of the program's, its transparent parts laid over white as the loaders
// lay them (image/pixel_words.h); null when it is null or its memory cannot be had.
ImagePtr FromQImage(const QImage& image);

// The load of `image` (a picture another program copied, or the screen), for an opening: the
// conversion runs on the opening's thread. No resolution.
PictureLoader QImageLoader(QImage image);
