// Anonymous private mappings: zero-filled by the kernel, page by page, on
// first touch.
#include "platform/zero_pages.h"

#include <sys/mman.h>

#include <new>

namespace platform {

ZeroPages::ZeroPages(std::size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  bytes_ = static_cast<uint8_t*>(block);
}

ZeroPages::~ZeroPages() {
  if (bytes_ != nullptr) munmap(bytes_, size_);
}

}  // namespace platform
