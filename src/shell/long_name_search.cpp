// Long-name search over INT 21h 714Eh/714Fh/71A1h.
#include "shell/long_name_search.h"

#include <algorithm>
#include <cstring>

#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint8_t kDosInterrupt = 0x21;
constexpr std::size_t kFindDataBytes = 318;
constexpr std::size_t kLongNameOffset = 0x2C;
constexpr std::size_t kShortNameOffset = 0x130;
constexpr std::size_t kShortNameBytes = 14;
constexpr std::size_t kLongNameBytes = 260;

uint32_t Read32(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
         (uint32_t{at[3]} << 24);
}

std::string Asciiz(const uint8_t* at, std::size_t limit) {
  const auto* text = reinterpret_cast<const char*>(at);
  return std::string(text, strnlen(text, limit));
}

}  // namespace

bool LongNamesPresent() {
  platform::Registers regs;
  regs.ax = 0x7100;
  regs.flags = platform::Registers::kCarryFlag;
  platform::Interrupt(kDosInterrupt, regs);
  return regs.al() != 0;
}

LongNameSearch::LongNameSearch(std::string_view pattern, uint8_t allowed)
    : pattern_(pattern), allowed_(allowed) {}

LongNameSearch::~LongNameSearch() {
  if (!open_) return;
  platform::Registers regs;
  regs.ax = 0x71A1;
  regs.bx = handle_;
  platform::Interrupt(kDosInterrupt, regs);
}

bool LongNameSearch::Next(LongEntry& entry) {
  if (!first_ && !open_) return false;
  platform::HeapBlock record(kFindDataBytes);
  std::memset(record.bytes(), 0, kFindDataBytes);
  const platform::FarPtr recordAt = platform::AddressOf(record.bytes());
  platform::Registers regs;
  regs.flags = platform::Registers::kCarryFlag;
  regs.es = recordAt.segment;
  regs.di = recordAt.offset;
  regs.si = 1;  // DOS date and time
  if (first_) {
    first_ = false;
    platform::HeapBlock pattern(pattern_.size() + 1);
    std::memcpy(pattern.bytes(), pattern_.c_str(), pattern_.size() + 1);
    const platform::FarPtr patternAt = platform::AddressOf(pattern.bytes());
    regs.ax = 0x714E;
    regs.cx = allowed_;
    regs.ds = patternAt.segment;
    regs.dx = patternAt.offset;
    platform::Interrupt(kDosInterrupt, regs);
    if (regs.carry()) return false;
    open_ = true;
    handle_ = regs.ax;
  } else {
    regs.ax = 0x714F;
    regs.bx = handle_;
    platform::Interrupt(kDosInterrupt, regs);
    if (regs.carry()) return false;
  }
  const uint8_t* bytes = record.bytes();
  entry.attributes = static_cast<uint8_t>(Read32(bytes));
  entry.size = static_cast<int32_t>(std::min<uint32_t>(Read32(bytes + 0x20), 0x7FFFFFFF));
  entry.longName = Asciiz(bytes + kLongNameOffset, kLongNameBytes);
  entry.shortName = Asciiz(bytes + kShortNameOffset, kShortNameBytes);
  // An empty short name: the long name is a valid 8.3 name itself.
  if (entry.shortName.empty()) entry.shortName = entry.longName;
  return true;
}

}  // namespace zirconia

namespace zirconia {

std::string LongCurrentDirectory() {
  platform::HeapBlock buffer(kLongNameBytes);
  std::memset(buffer.bytes(), 0, kLongNameBytes);
  const platform::FarPtr at = platform::AddressOf(buffer.bytes());
  platform::Registers regs;
  regs.ax = 0x7147;
  regs.dx = 0;  // the current drive
  regs.ds = at.segment;
  regs.si = at.offset;
  regs.flags = platform::Registers::kCarryFlag;
  platform::Interrupt(kDosInterrupt, regs);
  if (regs.carry()) return {};
  return "C:\\" + Asciiz(buffer.bytes(), kLongNameBytes);
}

}  // namespace zirconia
