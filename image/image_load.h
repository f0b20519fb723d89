// Choosing a loader by the file name's ending.
#pragma once

#include "image/image.h"

// ".jpg" (any letter case) goes to the JPEG loader, ".tga" to the Targa loader. Any other
// ending (".jpeg" too), or a name of four characters or fewer, is no picture we know: null.
ImagePtr image_load(const char* name);
