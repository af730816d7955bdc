// Memory blocks that read as zero from the start without being written: the
// pages are mapped from the kernel's zero page and get memory of their own
// only when first written. The machine's big memories (1 MB of conventional
// memory, 2 MB of linear video memory, the 256 KB of planes) are mostly
// never touched by a run, so building a machine costs neither a clear of
// them nor a page fault for each of their pages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class ZeroPages {
 public:
  explicit ZeroPages(std::size_t bytes);
  ~ZeroPages();
  ZeroPages(const ZeroPages&) = delete;
  ZeroPages& operator=(const ZeroPages&) = delete;

  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  const uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
  uint8_t* begin() { return bytes_; }
  uint8_t* end() { return bytes_ + size_; }
  const uint8_t* begin() const { return bytes_; }
  const uint8_t* end() const { return bytes_ + size_; }

 private:
  uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform
