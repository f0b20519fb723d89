// Choosing a loader by the file name's ending.
#pragma once

#include "image/image.h"

// ".tga" (any letter case) goes to the Targa loader. Any other ending, or a name of four
// characters or fewer, is no picture we know: null.
ImagePtr image_load(const char* name);
