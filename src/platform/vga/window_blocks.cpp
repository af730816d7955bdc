// Block transfers through the A000h window. In mode 13h and the banked
// 256-colour and direct-colour modes a run of the window is a run of linear
// memory, so it is copied at once; planar modes keep going byte by byte,
// since every byte passes the graphics controller and its latches, and modes
// that map nothing at A000h answer as the byte path does.
#include <algorithm>
#include <cstring>

#include "platform/vga/vga.h"

namespace platform {
namespace {

constexpr uint32_t kWindowBytes = 0x10000;

bool CopiesLinearMemory(const VideoMode& mode) {
  return mode.UsesLinearMemory();
}

// Splits window offsets [offset, offset + count) where they wrap at the
// window's end, and calls run(offset, done, length) for each piece.
template <typename Run>
void ForEachWindowRun(uint32_t offset, std::size_t count, Run run) {
  std::size_t done = 0;
  while (done < count) {
    offset &= kWindowBytes - 1;
    std::size_t length = std::min<std::size_t>(count - done, kWindowBytes - offset);
    run(offset, done, length);
    done += length;
    offset += static_cast<uint32_t>(length);
  }
}

}  // namespace

uint8_t* Vga::LinearRun(uint32_t offset, std::size_t& count, bool forWrite) {
  uint64_t address = offset;
  if (mode_->IsBanked()) {
    // With two windows the adapter reads through A and writes through B;
    // with one, A does both.
    int window = (forWrite && dualWindows_) ? 1 : 0;
    address += uint64_t{windowPosition_[window]} * granularityBytes_;
  }
  if (address >= linear_.size()) {
    count = 0;
    return nullptr;
  }
  count = static_cast<std::size_t>(std::min<uint64_t>(count, linear_.size() - address));
  return &linear_[address];
}

void Vga::ReadWindowBlock(uint32_t offset, uint8_t* destination, std::size_t count) {
  ForEachWindowRun(offset, count, [&](uint32_t at, std::size_t done, std::size_t length) {
    uint8_t* to = destination + done;
    if (!CopiesLinearMemory(*mode_)) {
      for (std::size_t i = 0; i < length; ++i) to[i] = ReadWindow(at + static_cast<uint32_t>(i));
      return;
    }
    std::size_t present = length;
    if (const uint8_t* from = LinearRun(at, present, false)) std::memcpy(to, from, present);
    std::memset(to + present, 0xFF, length - present);  // no memory behind the window there
  });
}

void Vga::WriteWindowBlock(uint32_t offset, const uint8_t* source, std::size_t count) {
  ForEachWindowRun(offset, count, [&](uint32_t at, std::size_t done, std::size_t length) {
    const uint8_t* from = source + done;
    if (!CopiesLinearMemory(*mode_)) {
      for (std::size_t i = 0; i < length; ++i) WriteWindow(at + static_cast<uint32_t>(i), from[i]);
      return;
    }
    std::size_t present = length;
    if (uint8_t* to = LinearRun(at, present, true)) std::memcpy(to, from, present);
  });
}

void Vga::FillWindowBlock(uint32_t offset, uint8_t value, std::size_t count) {
  ForEachWindowRun(offset, count, [&](uint32_t at, std::size_t, std::size_t length) {
    if (!CopiesLinearMemory(*mode_)) {
      for (std::size_t i = 0; i < length; ++i) WriteWindow(at + static_cast<uint32_t>(i), value);
      return;
    }
    std::size_t present = length;
    if (uint8_t* to = LinearRun(at, present, true)) std::memset(to, value, present);
  });
}

}  // namespace platform
