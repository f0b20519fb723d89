// The picture on the clipboard, or in a drop: what Paste picture and a drop open.
//
// What is taken, in this order (a drop takes a file first, as it always has):
//  - picture data another program copied: the bytes of a kind the loaders read (PNG, JPEG,
//    GIF, WebP, TIFF, BMP, HEIC, AVIF) or a PDF, decoded by them as a file's bytes are, so a
//    pasted picture is the very picture its file would be (a document's first page); else what
//    Qt offers as an image;
//  - a list of file URLs: the first file;
//  - a text that is the path of a file (or its file URL), its first line: that file.
// Picture data over the size cap (image/image.h) is refused from its header, before it is
// decoded.
#pragma once

#include <string>

#include "viewer/image_opening.h"

class QMimeData;

struct FoundPicture {
  enum class Kind {
    kNothing,   // nothing usable
    kData,      // picture data: `load` loads it
    kFile,      // the file at `path`
    kTooLarge,  // picture data over the cap
  };
  Kind kind = Kind::kNothing;
  PictureLoader load;
  std::string path;
};

// What `data` (null for none) holds to open; `files_first` for a drop.
FoundPicture FindPicture(const QMimeData* data, bool files_first);
