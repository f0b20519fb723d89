// The program's pictures (image/image.h: pixel words, red in bits 16-23) as Qt draws them.
#pragma once

#include <QImage>

#include "image/image.h"

// A copy of `image`: opaque, its pixel words' top byte unread; or, `with_alpha`, the top byte
// as each pixel's alpha (the icon's transparent corners).
QImage ToQImage(const Image& image, bool with_alpha = false);
