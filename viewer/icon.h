// The program's icon, drawn by the program as the banner is: the first letter of its name,
// s, as one Braille cell (dots 2, 3 and 4 raised) on a white tile with rounded corners.
// Raised dots are black and the cell's other dot positions grey, as in the banner; at 48
// pixels the cell has the banner's own size.
//
// The build writes it as PNG files for the desktop's icon theme (data/CMakeLists.txt), and
// the window shows it.
#pragma once

#include "image/image.h"

// The icon, `size` pixels square. Pixel words carry alpha in their top byte: the tile's
// corners are transparent, and their edges smoothed as the dots' are. Transparent pixels are
// white, so the picture is the tile's colour wherever there is no dot.
ImagePtr DrawIcon(int size);
