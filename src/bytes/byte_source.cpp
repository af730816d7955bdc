// The memory and DOS file byte sources.
#include "bytes/byte_source.h"

#include <algorithm>
#include <cstring>

namespace zirconia {

uint32_t MemorySource::Size() const {
  return static_cast<uint32_t>(bytes_.size());
}

uint32_t MemorySource::ReadAt(uint32_t position, uint8_t* buffer, uint32_t count) {
  if (position >= bytes_.size()) return 0;
  const auto got = static_cast<uint32_t>(std::min<std::size_t>(count, bytes_.size() - position));
  std::memcpy(buffer, bytes_.data() + position, got);
  return got;
}

DosSource::DosSource(std::string_view fileName) : file_(fileName) {
  if (file_.IsOpen() && platform::FileSize(file_.handle(), size_) != platform::DosError::None)
    size_ = 0;
}

uint32_t DosSource::ReadAt(uint32_t position, uint8_t* buffer, uint32_t count) {
  if (!file_.IsOpen() || position >= size_) return 0;
  // Sequential reads, the usual case, need no seek.
  if (position != position_) {
    if (platform::SeekFile(file_.handle(), position) != platform::DosError::None) return 0;
    position_ = position;
  }
  uint32_t got = 0;
  if (platform::ReadFile(file_.handle(), buffer, count, got) != platform::DosError::None) {
    position_ = UINT32_MAX;  // unknown: seek before the next read
    return 0;
  }
  got = std::min(got, count);
  position_ += got;
  return got;
}

}  // namespace zirconia
