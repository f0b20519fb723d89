// Turning the samples a decoding library hands out into pixel words (see image.h), shared
// by the loaders.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint32_t Word(uint32_t red, uint32_t green, uint32_t blue) {
  return red << 16 | green << 8 | blue;
}

// A transparent pixel as a page shows it: laid over white. Each 8-bit channel c with alpha
// a becomes (c·a + 255·(255 − a) + 127) / 255, rounded to nearest, so full alpha keeps the
// colour and none gives white. `bgra` holds the colour as a pixel word does, with alpha in
// the top byte: the little-endian reading of blue, green, red, alpha bytes, the order libpng
// and libwebp are asked for.
inline uint32_t OverWhite(uint32_t bgra) {
  const uint32_t a = bgra >> 24;
  if (a == 255) return bgra & 0xFFFFFF;
  const uint32_t white = 255 * (255 - a) + 127;
  const uint32_t red = (((bgra >> 16) & 255) * a + white) / 255;
  const uint32_t green = (((bgra >> 8) & 255) * a + white) / 255;
  const uint32_t blue = ((bgra & 255) * a + white) / 255;
  return Word(red, green, blue);
}

// `count` BGRA words laid over white into `out`, which may be `bgra` itself.
void RowOverWhite(const uint32_t* bgra, uint32_t* out, size_t count);

// `width` pixels stored as red, green, blue bytes into pixel words (top byte 0).
void PackRgb(const uint8_t* row, uint32_t* out, uint32_t width);

// The same for pixels stored blue, green, red, as Targa files store them.
void PackBgr(const uint8_t* row, uint32_t* out, uint32_t width);
