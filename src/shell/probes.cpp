// Mouse and VESA probes. The VBE information blocks live in heap blocks of
// conventional memory, where the BIOS can fill them through ES:DI; they are
// taken at the first detection and kept for the run, since the mode list the
// controller block points at may lie inside it.
#include "shell/probes.h"

#include <array>
#include <cstring>

#include "mouse/mouse_driver_calls.h"
#include "platform/pc.h"
#include "run/run_bound.h"

namespace zirconia {
namespace {

constexpr std::size_t kVbeBlockBytes = 256;
constexpr uint16_t kVbeSuccess = 0x004F;
constexpr uint16_t kModeListEnd = 0xFFFF;
constexpr int kModeListLimit = 257;
constexpr std::size_t kVideoModePtrOffset = 14;

constexpr std::array<std::string_view, 5> kMouseTypeNames = {"bus", "serial", "inport", "ps/2",
                                                             "hp"};

struct ProbesState {
  MouseInfo mouse;
  uint8_t* vbeInfo = nullptr;
  uint8_t* vbeModeInfo = nullptr;
};

RunBound<ProbesState> probes;

uint8_t* TakeVbeBlock() {
  auto* block = static_cast<uint8_t*>(platform::HeapTake(kVbeBlockBytes));
  std::memset(block, 0, kVbeBlockBytes);
  return block;
}

}  // namespace

const MouseInfo& Mouse() {
  return probes->mouse;
}

void MouseReset() {
  const platform::Registers regs = CallMouse(0x0000);
  MouseInfo& mouse = probes->mouse;
  mouse.MousePresent = regs.ax == 0xFFFF;
  if (mouse.MousePresent) mouse.MouseButtons = regs.bx;
}

void MouseQueryType() {
  const platform::Registers regs = CallMouse(0x0024);
  MouseInfo& mouse = probes->mouse;
  mouse.majorVersion = regs.bh();
  mouse.minorVersion = regs.bl();
  mouse.MouseType = regs.ch();
}

std::string_view MouseTypeName(uint8_t type) {
  if (type >= 1 && type <= kMouseTypeNames.size()) return kMouseTypeNames[type - 1];
  return "unknown";
}

bool VesaDetect() {
  uint8_t*& vbeInfo = probes->vbeInfo;
  if (vbeInfo == nullptr) vbeInfo = TakeVbeBlock();
  platform::FarPtr buffer = platform::AddressOf(vbeInfo);
  platform::Registers regs;
  regs.ax = 0x4F00;
  regs.es = buffer.segment;
  regs.di = buffer.offset;
  platform::Interrupt(0x10, regs);
  return regs.ax == kVbeSuccess;
}

bool VesaModeSupported(DisplayMode mode) {
  ProbesState& state = *probes;
  if (state.vbeInfo == nullptr || mode < 3 || mode >= kDisplayModeCount) return false;
  uint16_t wanted = kDisplayModeNumber[mode];
  const uint8_t* pointer = state.vbeInfo + kVideoModePtrOffset;
  platform::FarPtr list{static_cast<uint16_t>(pointer[0] | pointer[1] << 8),
                        static_cast<uint16_t>(pointer[2] | pointer[3] << 8)};
  bool found = false;
  for (int entry = 0; entry < kModeListLimit; ++entry) {
    uint16_t number = platform::MemRead16(list);
    if (number == wanted) {
      found = true;
      break;
    }
    if (number == kModeListEnd) break;
    list.offset = static_cast<uint16_t>(list.offset + 2);
  }
  if (!found) return false;

  if (state.vbeModeInfo == nullptr) state.vbeModeInfo = TakeVbeBlock();
  // Cleared first, so a BIOS that fills nothing leaves the mode unsupported.
  std::memset(state.vbeModeInfo, 0, kVbeBlockBytes);
  platform::FarPtr buffer = platform::AddressOf(state.vbeModeInfo);
  platform::Registers regs;
  regs.ax = 0x4F01;
  regs.cx = wanted;
  regs.es = buffer.segment;
  regs.di = buffer.offset;
  platform::Interrupt(0x10, regs);
  return (state.vbeModeInfo[0] & 0x01) != 0;
}

}  // namespace zirconia
