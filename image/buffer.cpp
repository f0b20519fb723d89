#include "image/buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
// From this size on a buffer takes whole huge pages. A 4 KiB page fault costs some 11 us on
// the virtual machines measured; a 256 KiB buffer filled in small pages costs 64 of them, more
// than clearing one huge page.
constexpr size_t kHugeFrom = size_t{256} << 10;
}  // namespace

void* buffer_allocate(size_t count, size_t element_size) {
  if (element_size != 0 && count > SIZE_MAX / element_size) return nullptr;
  const size_t bytes = count * element_size;
  // malloc(0) may return null; a zero-length buffer still has to be a valid one.
  if (bytes < kHugeFrom) return std::malloc(bytes == 0 ? 1 : bytes);
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded < bytes) return nullptr;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);  // a hint; failure changes nothing
  return p;
}
