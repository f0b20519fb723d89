// Large, uncleared buffers for pictures, file images and sample blocks.
//
// A 4000 x 3000 picture takes 48 MB. Filled a 4 KiB page at a time, such a buffer costs a
// page fault every 4 KiB, and on a virtual machine those faults can cost more than the
// decoding itself. Large buffers are therefore aligned to 2 MiB and offered to the kernel
// for transparent huge pages; small ones come from malloc as usual. Nothing is cleared:
// every user writes each element before reading it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using Buffer = std::unique_ptr<T[], FreeDeleter>;

// Null when the memory cannot be had or count * sizeof(T) overflows.
void* buffer_allocate(size_t count, size_t element_size);

template <typename T>
Buffer<T> buffer_new(size_t count) {
  return Buffer<T>(static_cast<T*>(buffer_allocate(count, sizeof(T))));
}
