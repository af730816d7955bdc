// Anonymous private mappings: zero-filled by the kernel, page by page, on
// first touch. Under AddressSanitizer the blocks come from calloc instead,
// so that a run past either end is reported rather than landing silently in
// a neighbouring mapping.
#include "platform/zero_pages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZC_ZERO_PAGES_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZC_ZERO_PAGES_ON_HEAP 1
#endif
#endif

namespace platform {

ZeroPages::ZeroPages(std::size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
#ifdef ZC_ZERO_PAGES_ON_HEAP
  void* block = std::calloc(bytes, 1);
  if (block == nullptr) throw std::bad_alloc();
#else
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  // A big block (an XMS block holding a large picture) is written whole
  // soon after it is made: huge pages take one fault per 2 MB rather than
  // one per 4 KB.
  constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
  if (bytes >= kHugePageBytes) madvise(block, bytes, MADV_HUGEPAGE);
#endif
  bytes_ = static_cast<uint8_t*>(block);
}

ZeroPages::~ZeroPages() {
  if (bytes_ == nullptr) return;
#ifdef ZC_ZERO_PAGES_ON_HEAP
  std::free(bytes_);
#else
  munmap(bytes_, size_);
#endif
}

}  // namespace platform
