// Palette and DAC services (10h), the character generator (11h: font loads
// into font memory, the block specifier, font information) and the adapter
// queries (12h BL=10h, 1Ah).
#include <algorithm>
#include <vector>

#include "platform/bios/video_bios.h"
#include "platform/fonts/rom_fonts.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace platform {

void VideoBios::Palette(Registers& regs) {
  AttributeController& attribute = vga_.attribute();
  Dac& dac = vga_.dac();
  FarPtr buffer{regs.dx, regs.es};
  switch (regs.al()) {
    case 0x00:  // one palette register
      attribute.SetRegister(regs.bl() & 0x0F, regs.bh());
      break;
    case 0x01:  // overscan
      attribute.SetRegister(AttributeController::kOverscan, regs.bh());
      break;
    case 0x02:  // 16 palette registers and overscan from ES:DX
      for (int i = 0; i < 17; ++i)
        attribute.SetRegister(static_cast<uint8_t>(i == 16 ? AttributeController::kOverscan : i),
                              machine_.Read8(buffer.Linear() + i));
      break;
    case 0x03:  // blink (BL=1) or bright backgrounds (BL=0); other values do nothing
      if (regs.bl() <= 1) SetBlink(regs.bl() == 1);
      break;
    case 0x07:
      regs.set_bh(attribute.Register(regs.bl() & 0x0F));
      break;
    case 0x08:
      regs.set_bh(attribute.Register(AttributeController::kOverscan));
      break;
    case 0x09:
      for (int i = 0; i < 17; ++i)
        machine_.Write8(buffer.Linear() + i,
                        attribute.Register(static_cast<uint8_t>(i == 16 ? 0x11 : i)));
      break;
    case 0x10:  // one DAC register: BX index, DH red, CH green, CL blue
      dac.SetColor(regs.bx & 0xFF, DacColor{regs.dh(), regs.ch(), regs.cl()});
      break;
    case 0x12:  // a block of DAC registers from ES:DX
      for (uint32_t i = 0; i < regs.cx; ++i) {
        uint32_t at = buffer.Linear() + 3 * i;
        dac.SetColor(static_cast<int>((regs.bx + i) & 0xFF),
                     DacColor{machine_.Read8(at), machine_.Read8(at + 1), machine_.Read8(at + 2)});
      }
      break;
    case 0x15: {
      DacColor color = dac.Color(regs.bx & 0xFF);
      regs.set_dh(color.red);
      regs.set_ch(color.green);
      regs.set_cl(color.blue);
      break;
    }
    case 0x17:  // a block of DAC registers to ES:DX: BX first, CX count
      for (uint32_t i = 0; i < regs.cx; ++i) {
        DacColor color = dac.Color(static_cast<int>((regs.bx + i) & 0xFF));
        uint32_t at = buffer.Linear() + 3 * i;
        machine_.Write8(at, color.red);
        machine_.Write8(at + 1, color.green);
        machine_.Write8(at + 2, color.blue);
      }
      break;
    default:
      break;
  }
}

// The attribute controller's blink bit and its copy in the BIOS data area's
// mode select byte (0465h bit 5).
void VideoBios::SetBlink(bool blink) {
  AttributeController& attribute = vga_.attribute();
  uint8_t control = attribute.Register(AttributeController::kModeControl);
  control = blink ? control | 0x08 : control & ~0x08;
  attribute.SetRegister(AttributeController::kModeControl, control);
  uint8_t select = BdaByte(0x65);
  SetBdaByte(0x65, static_cast<uint8_t>(blink ? select | 0x20 : select & ~0x20));
}

void VideoBios::Font(Registers& regs) {
  uint8_t function = regs.al();
  auto recalculate = [&](int height) {
    // Rows follow from the 400 scan lines; the cell height goes into the
    // maximum scan line register, the lines the rows fill into the vertical
    // display end (12h, bits 8-9 in 07h bits 1 and 6), and the cursor is
    // re-fitted to the cell.
    Crtc& crtc = vga_.crtc();
    crtc.SetRegister(
        Crtc::kMaxScanLine,
        static_cast<uint8_t>((crtc.Register(Crtc::kMaxScanLine) & 0xE0) | (height - 1)));
    int rows = 400 / height;
    const int displayEnd = rows * height - 1;
    crtc.SetRegister(Crtc::kVerticalDisplayEnd, static_cast<uint8_t>(displayEnd));
    crtc.SetRegister(Crtc::kOverflow,
                     static_cast<uint8_t>((crtc.Register(Crtc::kOverflow) & ~0x42) |
                                          (displayEnd >> 7 & 0x02) | (displayEnd >> 3 & 0x40)));
    SetBdaByte(0x84, static_cast<uint8_t>(rows - 1));
    SetBdaWord(0x85, static_cast<uint16_t>(height));
    SetBdaWord(0x4C, static_cast<uint16_t>((Columns() * rows * 2 + 0x7FF) & ~0x7FF));
    SetCursorShape(static_cast<uint16_t>(BdaByte(0x60) | BdaByte(0x61) << 8));
    UpdateCursorRegister();
  };
  // The loads act on font memory (plane 2) in text modes; BL names the
  // block. 1xh also makes the font's height the cell height.
  switch (function) {
    case 0x00:
    case 0x10: {  // user font: ES:BP table, CX characters from DX, BH bytes each
      int height = regs.bh();
      if (!vga_.Mode().IsText() || height < 1 || height > kFontBytesPerChar) break;
      int first = regs.dx;
      int count = std::min<int>(regs.cx, std::max(256 - first, 0));
      if (count > 0) {
        std::vector<uint8_t> bitmaps(static_cast<std::size_t>(count) * height);
        machine_.ReadBlock(FarPtr{regs.bp, regs.es}.Linear(), bitmaps.data(), bitmaps.size());
        vga_.LoadFont(bitmaps.data(), first, count, height, regs.bl() & 7);
      }
      if (function == 0x10) recalculate(height);
      break;
    }
    case 0x01:
    case 0x11:  // the ROM 8x14 set
    case 0x02:
    case 0x12:  // the ROM 8x8 set: 50 rows on a 400-line screen
    case 0x04:
    case 0x14: {  // the ROM 8x16 set: 25 rows
      if (!vga_.Mode().IsText()) break;
      int set = function & 0x0F;
      const uint8_t* table = set == 0x01   ? kRomFont8x14.data()
                             : set == 0x02 ? kRomFont8x8.data()
                                           : kRomFont8x16.data();
      int height = set == 0x01 ? 14 : set == 0x02 ? 8 : 16;
      vga_.LoadFont(table, 0, 256, height, regs.bl() & 7);
      if (function & 0x10) recalculate(height);
      break;
    }
    case 0x03:  // font block specifier: BL into the character map select
      vga_.sequencer().SetRegister(Sequencer::kCharacterMapSelect, regs.bl() & 0x3F);
      break;
    case 0x30: {  // font information: ES:BP table, CX bytes per character, DL rows - 1
      uint16_t offset = kRomOffsetFont8x16;
      switch (regs.bh()) {
        case 0x00: {
          FarPtr vector = machine_.GetVector(0x1F);
          regs.es = vector.segment;
          offset = vector.offset;
          regs.bp = offset;
          break;
        }
        case 0x01: {
          FarPtr vector = machine_.GetVector(0x43);
          regs.es = vector.segment;
          regs.bp = vector.offset;
          break;
        }
        case 0x02:
          offset = kRomOffsetFont8x14;
          break;
        case 0x03:
          offset = kRomOffsetFont8x8;
          break;
        case 0x04:
          offset = kRomOffsetFont8x8 + 128 * 8;
          break;
        default:
          offset = kRomOffsetFont8x16;
          break;  // 9-dot alternates get the 8x16 set
      }
      if (regs.bh() >= 0x02) {
        regs.es = kVideoRomSegment;
        regs.bp = offset;
      }
      regs.cx = static_cast<uint16_t>(BdaByte(0x85) | BdaByte(0x86) << 8);
      regs.set_dl(BdaByte(0x84));
      break;
    }
    default:
      break;
  }
}

void VideoBios::AdapterInfo(Registers& regs) {
  if (regs.ah() == 0x1A) {
    if (regs.al() == 0x00) {
      regs.set_al(0x1A);
      regs.bx = 0x0008;  // a VGA with colour display, no second adapter
    }
    return;
  }
  if (regs.bl() == 0x10) {  // EGA information: colour, 256 KB, switches
    regs.bx = 0x0003;
    regs.cx = 0x0009;
  }
}

}  // namespace platform
