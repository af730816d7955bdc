// Block copies between the caller's bytes and the 64 KB graphics window at
// A000h. A copy is cut at the window's last byte, so no row can spill into
// the memory above the window whatever offset and length reach here.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/pc.h"

namespace zirconia {

constexpr uint32_t kWindowSize = 0x10000;

inline uint32_t WindowRoom(uint32_t offset, int count) {
  if (count <= 0 || offset >= kWindowSize) return 0;
  return std::min<uint32_t>(static_cast<uint32_t>(count), kWindowSize - offset);
}

inline void CopyToWindow(uint32_t offset, const uint8_t* source, int count) {
  uint32_t bytes = WindowRoom(offset, count);
  if (bytes == 0) return;
  platform::MemCopyIn(platform::FarPtr{static_cast<uint16_t>(offset), platform::kGraphicsSegment},
                      source, bytes);
}

inline void CopyFromWindow(uint32_t offset, uint8_t* destination, int count) {
  uint32_t bytes = WindowRoom(offset, count);
  if (bytes == 0) return;
  platform::MemCopyOut(destination,
                       platform::FarPtr{static_cast<uint16_t>(offset), platform::kGraphicsSegment},
                       bytes);
}

}  // namespace zirconia
