// The program's title through the host services; see window_title.h.
#include "shell/window_title.h"

#include <cstring>

#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint16_t kInstallCheck = 0xE000;
constexpr uint16_t kSetTitle = 0xE001;
constexpr uint16_t kSignature = 0x5A43;  // "ZC"
constexpr std::size_t kLongestTitle = 255;

bool HostServicesPresent() {
  platform::Registers regs;
  regs.ax = kInstallCheck;
  platform::Interrupt(0x2F, regs);
  return regs.al() == 0xFF && regs.bx == kSignature;
}

}  // namespace

void ShowTitle(std::string_view text) {
  if (!HostServicesPresent()) return;
  const std::size_t length = std::min(text.size(), kLongestTitle);
  const platform::HeapBlock block(length + 1);
  std::memcpy(block.bytes(), text.data(), length);
  block.bytes()[length] = 0;
  const platform::FarPtr address = platform::AddressOf(block.bytes());
  platform::Registers regs;
  regs.ax = kSetTitle;
  regs.ds = address.segment;
  regs.si = address.offset;
  platform::Interrupt(0x2F, regs);
}

}  // namespace zirconia
