// Opening documents: a file, or a file's bytes, recognised by its content as a PDF, a TIFF of
// several pages, or a picture (document/document.h).
#pragma once

#include "document/document.h"

// The document in the file `name`; null, with the loaders' messages (and "Not a picture Sonigraf
// reads (...)" for a file of no kind it reads), when it cannot be opened. A picture's file is
// read as image/image_load.h reads it (an uncompressed Targa file a few rows at a time); a PDF or
// a TIFF is held in memory, whole, while the document is open.
DocumentPtr OpenDocument(const char* name);

// The document whose file's bytes `bytes` holds, recognised as OpenDocument recognises a file
// (with no name: a Targa is known by its footer alone).
DocumentPtr OpenDocumentBytes(DocumentBytes bytes);
