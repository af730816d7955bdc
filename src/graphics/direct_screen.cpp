// The direct-colour screen; see direct_screen.h.
#include "graphics/direct_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint16_t kVbeSuccess = 0x004F;
constexpr uint16_t kLinearFrameBuffer = 0x4000;
constexpr std::size_t kInfoBlockBytes = 512;
constexpr std::size_t kModeListOffset = 14;
constexpr std::size_t kTotalMemoryOffset = 18;  // in 64 KB units
constexpr int kModeListLimit = 257;
constexpr uint16_t kModeListEnd = 0xFFFF;
constexpr uint16_t kFullLevel = 128;

// The 32-bit modes, smallest first.
constexpr std::array<DirectMode, 4> kDirectModes = {{
    {0x120, 640, 480},
    {0x121, 800, 600},
    {0x122, 1024, 768},
    {0x123, 1280, 1024},
}};

uint16_t Word(const uint8_t* bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Which of kDirectModes the adapter lists, and its video memory in bytes.
struct Offered {
  std::array<bool, kDirectModes.size()> listed{};
  uint32_t memoryBytes = 0;
};

Offered QueryOffered() {
  Offered offered;
  const platform::HeapBlock block(kInfoBlockBytes);
  std::memset(block.bytes(), 0, kInfoBlockBytes);
  std::memcpy(block.bytes(), "VBE2", 4);
  const platform::FarPtr at = platform::AddressOf(block.bytes());
  platform::Registers regs;
  regs.ax = 0x4F00;
  regs.es = at.segment;
  regs.di = at.offset;
  platform::Interrupt(kVideoInterrupt, regs);
  if (regs.ax != kVbeSuccess) return offered;
  const uint8_t* info = block.bytes();
  offered.memoryBytes = uint32_t{Word(info, kTotalMemoryOffset)} << 16;
  platform::FarPtr list{Word(info, kModeListOffset), Word(info, kModeListOffset + 2)};
  for (int entry = 0; entry < kModeListLimit; ++entry) {
    const uint16_t number = platform::MemRead16(list);
    if (number == kModeListEnd) break;
    for (std::size_t i = 0; i < kDirectModes.size(); ++i)
      if (kDirectModes[i].number == number) offered.listed[i] = true;
    list.offset = static_cast<uint16_t>(list.offset + 2);
  }
  return offered;
}

// The mode information block of `mode`; false when the BIOS has none.
bool ModeInformation(uint16_t mode, std::array<uint8_t, 256>& info) {
  const platform::HeapBlock block(info.size());
  std::memset(block.bytes(), 0, info.size());
  const platform::FarPtr at = platform::AddressOf(block.bytes());
  platform::Registers regs;
  regs.ax = 0x4F01;
  regs.cx = mode;
  regs.es = at.segment;
  regs.di = at.offset;
  platform::Interrupt(kVideoInterrupt, regs);
  std::memcpy(info.data(), block.bytes(), info.size());
  return regs.ax == kVbeSuccess && (info[0] & 0x01) != 0;
}

// A pixel scaled to `level` of 128, two channels at a time: each byte lane
// times the level, over 128, stays inside its own 16 bits.
inline uint32_t Scaled(uint32_t value, uint32_t level) {
  const uint32_t evenLanes = ((value & 0x00FF00FFu) * level >> 7) & 0x00FF00FFu;
  const uint32_t oddLanes = (((value >> 8) & 0x00FF00FFu) * level >> 7) & 0x00FF00FFu;
  return evenLanes | oddLanes << 8;
}

// A fixed run of pixels between pages that do not overlap, which the
// compiler turns into vector code.
constexpr std::size_t kScaleBlock = 16;
inline void ScaleBlock(const uint32_t* __restrict from, uint32_t* __restrict to, uint32_t level) {
  for (std::size_t k = 0; k < kScaleBlock; ++k) to[k] = Scaled(from[k], level);
}

}  // namespace

DirectMode ChooseDirectMode(uint16_t width, uint16_t height) {
  const Offered offered = QueryOffered();
  DirectMode largest;
  for (std::size_t i = 0; i < kDirectModes.size(); ++i) {
    if (!offered.listed[i]) continue;
    const DirectMode& mode = kDirectModes[i];
    if (width <= mode.width && height <= mode.height) return mode;
    largest = mode;
  }
  return largest;
}

DirectMode LargestDirectMode() {
  return ChooseDirectMode(UINT16_MAX, UINT16_MAX);
}

bool DirectScreen::Open(const DirectMode& mode) {
  std::array<uint8_t, 256> info{};
  if (mode.number == 0 || !ModeInformation(mode.number, info)) return false;
  const uint32_t pitchBytes = Word(info.data(), 16);
  const uint8_t bits = info[25];
  if (bits != 32 || pitchBytes < uint32_t{mode.width} * 4) return false;
  const uint32_t base = Word(info.data(), 40) | uint32_t{Word(info.data(), 42)} << 16;
  const uint32_t pageBytes = pitchBytes * mode.height;
  const uint32_t memory = QueryOffered().memoryBytes;
  // The picture page and up to two spare pages for the fades.
  const uint32_t pages = std::min<uint32_t>(3, std::max<uint32_t>(1, memory / pageBytes));

  platform::Registers regs;
  regs.ax = 0x4F03;
  platform::Interrupt(kVideoInterrupt, regs);
  const uint16_t saved = regs.ax == kVbeSuccess ? static_cast<uint16_t>(regs.bx & 0x3FFF) : 3;

  regs = platform::Registers{};
  regs.ax = 0x4F02;
  regs.bx = static_cast<uint16_t>(mode.number | kLinearFrameBuffer);
  platform::Interrupt(kVideoInterrupt, regs);
  if (regs.ax != kVbeSuccess) return false;
  uint8_t* frame = platform::MapPhysicalMemory(base, std::size_t{pageBytes} * pages);
  if (frame == nullptr) {
    regs = platform::Registers{};
    regs.ax = saved < 0x100 ? saved : static_cast<uint16_t>(0x4F02);
    if (saved >= 0x100) regs.bx = saved;
    platform::Interrupt(kVideoInterrupt, regs);
    return false;
  }
  mode_ = mode;
  savedMode_ = saved;
  pitchPixels_ = pitchBytes / 4;
  pages_ = pages;
  nextSpare_ = 1;
  redShift_ = info[32];
  greenShift_ = info[34];
  blueShift_ = info[36];
  frame_ = reinterpret_cast<uint32_t*>(frame);
  // The picture page starts black; a spare page is written whole before it
  // is shown.
  std::memset(frame, 0, pageBytes);
  return true;
}

void DirectScreen::Close() {
  if (frame_ == nullptr) return;
  platform::Registers regs;
  if (savedMode_ < 0x100) {
    regs.ax = savedMode_;
  } else {
    regs.ax = 0x4F02;
    regs.bx = savedMode_;
  }
  platform::Interrupt(kVideoInterrupt, regs);
  frame_ = nullptr;
  mode_ = DirectMode{};
}

uint32_t* DirectScreen::Row(int32_t y) {
  if (frame_ == nullptr || y < 0 || y >= mode_.height) return nullptr;
  return frame_ + std::size_t{pitchPixels_} * static_cast<uint32_t>(y);
}

void DirectScreen::PutRgbRow(int32_t y, int32_t x, uint32_t count, const uint8_t* rgb) {
  uint32_t* row = Row(y);
  if (row == nullptr) return;
  int64_t first = x;
  int64_t last = int64_t{x} + count;  // one past
  const int64_t skip = first < 0 ? -first : 0;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, mode_.width);
  const uint8_t* from = rgb + skip * 3;
  for (int64_t i = first; i < last; ++i, from += 3) row[i] = Pack(from[0], from[1], from[2]);
}

void DirectScreen::PackRow(const uint8_t* rgb, uint32_t* packed, uint32_t count) const {
  if (HoldsBgrx()) {
    // The usual layout, with shifts the compiler can see.
    for (uint32_t x = 0; x < count; ++x, rgb += 3)
      packed[x] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    return;
  }
  for (uint32_t x = 0; x < count; ++x, rgb += 3) packed[x] = Pack(rgb[0], rgb[1], rgb[2]);
}

void DirectScreen::PackBgrxRow(const uint8_t* bgrx, uint32_t* packed, uint32_t count) const {
  for (uint32_t x = 0; x < count; ++x, bgrx += 4) packed[x] = Pack(bgrx[2], bgrx[1], bgrx[0]);
}

void DirectScreen::PutPackedRow(int32_t y, int32_t x, uint32_t count, const uint8_t* pixels) {
  uint32_t* row = Row(y);
  if (row == nullptr) return;
  const int64_t skip = x < 0 ? -int64_t{x} : 0;
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t last = std::min<int64_t>(int64_t{x} + count, mode_.width);
  if (last > first)
    std::memcpy(row + first, pixels + skip * 4, static_cast<std::size_t>(last - first) * 4);
}

void DirectScreen::SetDisplayStart(uint32_t line, bool atRetrace) {
  platform::Registers regs;
  regs.ax = 0x4F07;
  regs.bx = atRetrace ? 0x80 : 0x00;
  regs.cx = 0;
  regs.dx = static_cast<uint16_t>(line);
  platform::Interrupt(kVideoInterrupt, regs);
}

void DirectScreen::ShowScaled(uint16_t level) {
  if (frame_ == nullptr) return;
  if (level >= kFullLevel || pages_ < 2) {
    SetDisplayStart(0, true);
    return;
  }
  const uint32_t page = nextSpare_;
  const std::size_t pagePixels = std::size_t{pitchPixels_} * mode_.height;
  const uint32_t* from = frame_;
  uint32_t* to = frame_ + pagePixels * page;
  if (level == 0) {
    std::memset(to, 0, pagePixels * 4);
  } else {
    std::size_t i = 0;
    for (; i + kScaleBlock <= pagePixels; i += kScaleBlock) ScaleBlock(from + i, to + i, level);
    for (; i < pagePixels; ++i) to[i] = Scaled(from[i], level);
  }
  SetDisplayStart(page * mode_.height, true);
  // With two spare pages the next step writes into the one not shown.
  if (pages_ > 2) nextSpare_ = nextSpare_ == 1 ? 2 : 1;
}

}  // namespace zirconia
