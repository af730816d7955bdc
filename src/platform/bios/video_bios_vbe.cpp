// The VESA BIOS Extension, version 2.0: controller information (4F00h),
// mode information (4F01h), mode set (4F02h), current mode (4F03h) and
// window control (4F05h). Every call answers AL = 4Fh, AH = 00h on success,
// 01h when it failed, 03h when the call makes no sense in the current mode.
// Without VBE (MachineConfig::vesa false) AX comes back unchanged.
//
// The modes offered are those of MachineConfig::vesaModes that the adapter
// knows; windows A and B both sit at A000h, 64 KB each, positioned in units
// of MachineConfig::granularityKb. With window B present, A is the read
// window and B the write window; without it, A does both and B is refused.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/bios/video_bios.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

void Put16(std::array<uint8_t, 256>& block, int at, uint16_t value) {
  block[at] = value & 0xFF;
  block[at + 1] = value >> 8;
}
void PutFar(std::array<uint8_t, 256>& block, int at, FarPtr pointer) {
  Put16(block, at, pointer.offset);
  Put16(block, at + 2, pointer.segment);
}

}  // namespace

void VideoBios::Vbe(Registers& regs) {
  if (!machine_.config().vesa) return;
  switch (regs.al()) {
    case 0x00:
      regs.ax = VbeControllerInfo(FarPtr{regs.di, regs.es});
      break;
    case 0x01:
      regs.ax = VbeModeInfo(regs.cx, FarPtr{regs.di, regs.es});
      break;
    case 0x02:
      regs.ax = VbeSetMode(regs.bx);
      break;
    case 0x03:
      regs.bx = currentMode_;
      regs.ax = kVbeSuccess;
      break;
    case 0x05:
      regs.ax = VbeWindow(regs);
      break;
    default:
      regs.ax = kVbeFailed;
      break;  // a VBE function this BIOS does not offer
  }
}

bool VideoBios::VbeModeListed(uint16_t mode) const {
  const auto& modes = machine_.config().vesaModes;
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

uint16_t VideoBios::VbeControllerInfo(FarPtr buffer) {
  // A caller asking for the 2.0 fields puts "VBE2" in the buffer first.
  uint8_t signature[4];
  machine_.ReadBlock(buffer.Linear(), signature, sizeof signature);
  const bool wantsVbe2 = std::memcmp(signature, "VBE2", sizeof signature) == 0;
  std::array<uint8_t, 256> block{};
  block[0] = 'V';
  block[1] = 'E';
  block[2] = 'S';
  block[3] = 'A';
  Put16(block, 4, 0x0200);                                    // version 2.0
  PutFar(block, 6, FarPtr{kRomOffsetOem, kVideoRomSegment});  // OEM string
  // Capabilities (offset 10, 4 bytes): 0 = fixed 6-bit DAC, VGA compatible.
  PutFar(block, 14, FarPtr{kRomOffsetModeList, kVideoRomSegment});        // VideoModePtr
  Put16(block, 18, static_cast<uint16_t>(kLinearMemoryBytes / 0x10000));  // 64 KB blocks
  if (wantsVbe2) {
    Put16(block, 20, 0x0100);  // OEM software revision
    PutFar(block, 22, FarPtr{kRomOffsetOem, kVideoRomSegment});
    PutFar(block, 26, FarPtr{kRomOffsetOem, kVideoRomSegment});
    PutFar(block, 30, FarPtr{kRomOffsetOem, kVideoRomSegment});
  }
  machine_.WriteBlock(buffer.Linear(), block.data(), block.size());
  if (wantsVbe2) machine_.FillBlock(buffer.Linear() + 256, 0, 256);
  return kVbeSuccess;
}

uint16_t VideoBios::VbeModeInfo(uint16_t number, FarPtr buffer) {
  const VideoMode* mode = FindVideoMode(number & 0x01FF);
  if (mode == nullptr || !mode->vbe) return kVbeFailed;
  const bool listed = VbeModeListed(mode->number);
  const bool windowB = machine_.config().vesaWindowB;
  const bool planar = mode->bits == 4;
  std::array<uint8_t, 256> block{};
  // ModeAttributes: supported (only when offered), extended information,
  // BIOS output, colour, graphics.
  Put16(block, 0, static_cast<uint16_t>((listed ? 0x01 : 0x00) | 0x02 | 0x04 | 0x08 | 0x10));
  block[2] = windowB ? 0x03 : 0x07;  // WinAAttributes: exists, readable (+ writable alone)
  block[3] = windowB ? 0x05 : 0x00;  // WinBAttributes: exists, writable
  Put16(block, 4, machine_.config().granularityKb);  // WinGranularity, KB
  Put16(block, 6, 64);                               // WinSize, KB
  Put16(block, 8, 0xA000);                           // WinASegment
  Put16(block, 10, windowB ? 0xA000 : 0x0000);       // WinBSegment
  PutFar(block, 12, windowFunction_);                // WinFuncPtr
  Put16(block, 16, static_cast<uint16_t>(planar ? mode->width / 8 : mode->width));  // bytes/line
  Put16(block, 18, mode->width);
  Put16(block, 20, mode->height);
  block[22] = 8;                     // character cell width
  block[23] = 16;                    // character cell height
  block[24] = planar ? 4 : 1;        // planes
  block[25] = planar ? 4 : 8;        // bits per pixel
  block[26] = 1;                     // banks
  block[27] = planar ? 0x03 : 0x04;  // memory model: planar or packed pixel
  block[28] = 0;                     // bank size
  uint32_t pageBytes = uint32_t{mode->width} * mode->height / (planar ? 2 : 1);
  block[29] = static_cast<uint8_t>(std::max<uint32_t>(kLinearMemoryBytes / pageBytes, 1) - 1);
  block[30] = 1;  // reserved, 1 in VBE 2.0
  machine_.WriteBlock(buffer.Linear(), block.data(), block.size());
  return kVbeSuccess;
}

uint16_t VideoBios::VbeSetMode(uint16_t request) {
  const bool keepMemory = request & 0x8000;
  const uint16_t number = request & 0x01FF;
  if (request & 0x4000) return kVbeFailed;  // no linear frame buffer
  if (number < 0x100) {
    // BIOS modes may be set through VBE as well.
    return SetBiosMode(static_cast<uint8_t>(number | (keepMemory ? 0x80 : 0))) ? kVbeSuccess
                                                                               : kVbeFailed;
  }
  const VideoMode* mode = FindVideoMode(number);
  if (mode == nullptr || !mode->vbe || !VbeModeListed(number)) return kVbeFailed;
  ProgramMode(*mode, keepMemory, kNoBiosModeByte);
  return kVbeSuccess;
}

uint16_t VideoBios::VbeWindow(Registers& regs) {
  const int window = regs.bl();
  if (window > 1 || regs.bh() > 1) return kVbeFailed;
  if (window == 1 && !machine_.config().vesaWindowB) return kVbeFailed;
  if (!vga_.Mode().IsBanked()) return kVbeInvalidInMode;
  if (regs.bh() == 1) {
    regs.dx = vga_.WindowPosition(window);
    return kVbeSuccess;
  }
  // A window must start inside video memory.
  if (uint64_t{regs.dx} * vga_.GranularityBytes() >= kLinearMemoryBytes) return kVbeFailed;
  vga_.SetWindowPosition(window, regs.dx);
  return kVbeSuccess;
}

}  // namespace platform
