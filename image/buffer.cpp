#include "image/buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}

void* buffer_allocate(size_t count, size_t element_size) {
  if (element_size != 0 && count > SIZE_MAX / element_size) return nullptr;
  const size_t bytes = count * element_size;
  // malloc(0) may return null; a zero-length buffer still has to be a valid one.
  if (bytes < kHugePage) return std::malloc(bytes == 0 ? 1 : bytes);
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded < bytes) return nullptr;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);  // a hint; failure changes nothing
  return p;
}
