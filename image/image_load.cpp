#include "image/image_load.h"

#include <strings.h>

#include <cstring>

#include "image/jpeg.h"
#include "image/targa.h"

ImagePtr image_load(const char* name) {
  if (name == nullptr) return nullptr;
  const size_t length = std::strlen(name);
  // A bare ".jpg" or ".tga" is a hidden file's name, not a picture with an ending.
  if (length <= 4) return nullptr;
  const char* ending = name + length - 4;
  if (strcasecmp(ending, ".jpg") == 0) return LoadJpeg(name);
  if (strcasecmp(ending, ".tga") == 0) return LoadTarga(name);
  return nullptr;
}
