// The built-in test programs. Like program modules they reach the PC only
// through pc.h: BIOS calls, ports, text memory and the console.
//
//   echo     banner "ECHO READY" in 1Eh on row 3 through the console; each
//            key read with INT 16h 00h is shown as four hex digits (AH AL)
//            from row 5 on; 'q' and two digits end the program with that
//            exit code
//   charset  the 256 characters in rows 1-8 (32 per row), character c with
//            attribute FFh - c; "BOTTOM" in 4Fh on the last row; a key ends
//   graphics mode 13h with DAC 1 = (10,20,30), 2 = (63,32,1), 3 = (0,63,0);
//            left half colour 1, right half colour 2, pixel (3,5) colour 3;
//            a key puts back mode 3 and ends
//   retrace  RetraceProgram without a frame limit
//   rows     the graphics device in each viewer mode (13h, 100h, 101h, 103h,
//            105h, 107h): RowsPatternColour palette, RowsPatternIndex
//            drawn row by row; a key closes the device (back to mode 3)
//            and goes on to the next mode; after the last the program ends
//   busy     runs forever without ever waiting
//   direct   each of the direct-colour modes 110h, 111h, 112h, 120h and 11Bh
//            set with its linear frame buffer, DirectPatternColour written
//            through the frame buffer in the layout 4F01h gives (reserved
//            bits all ones); a key goes on to the next mode; after the last
//            mode 3 and the end
//   glyphs   the cursor hidden, the 256 characters in rows 1-8 (32 per row)
//            in 0Fh, and on row 10 two 'B's in C7h (attribute bit 7 set);
//            keys drive the adapter's text side: 'i' and 'k' bright
//            backgrounds or blink (INT 10h 1003h), '8' and '9' 8- or 9-dot
//            cells (sequencer clocking mode); Esc ends
#include "testprograms/test_programs.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "graphics/graphics_device.h"
#include "platform/pc.h"

namespace testprograms {
namespace {

using platform::FarPtr;
using platform::Registers;

void PutText(int column, int row, std::string_view text, uint8_t attribute) {
  uint8_t* cells = platform::TextMemory();
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t offset = (static_cast<std::size_t>(row - 1) * 80 + (column - 1) + i) * 2;
    if (offset + 1 >= 0x8000) return;
    cells[offset] = static_cast<uint8_t>(text[i]);
    cells[offset + 1] = attribute;
  }
}

uint16_t ReadKeyWord() {
  Registers regs;
  regs.ax = 0x0000;
  platform::Interrupt(0x16, regs);
  return regs.ax;
}

bool KeyWordWaiting() {
  Registers regs;
  regs.ax = 0x0100;
  platform::Interrupt(0x16, regs);
  return (regs.flags & 0x0040) == 0;  // ZF clear: a key is there
}

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

int TextRowsOnScreen() {
  uint8_t rowsLess1 = platform::MemRead(FarPtr{0x0084, 0x0040});
  return rowsLess1 >= 49 ? 50 : 25;
}

void SetVideoMode(uint8_t mode) {
  Registers regs;
  regs.ax = mode;
  platform::Interrupt(0x10, regs);
}

void WaitForRetraceStart() {
  while (platform::PortIn(0x3DA) & 0x08) {
  }
  while (!(platform::PortIn(0x3DA) & 0x08)) {
  }
}

void EchoProgram() {
  platform::MoveCursor(1, 3);
  platform::SetConsoleAttribute(0x1E);
  platform::WriteText("ECHO READY");
  int shown = 0;
  for (;;) {
    uint16_t word = ReadKeyWord();
    PutText(1 + (shown % 16) * 5, 5 + shown / 16, Hex4(word), 0x07);
    ++shown;
    if ((word & 0xFF) == 'q') {
      int code = 0;
      for (int digit = 0; digit < 2; ++digit) {
        uint16_t next = ReadKeyWord();
        int value = (next & 0xFF) - '0';
        code = code * 10 + (value >= 0 && value <= 9 ? value : 0);
      }
      platform::EndProgram(code);
    }
  }
}

void CharsetProgram() {
  uint8_t* cells = platform::TextMemory();
  for (int c = 0; c < 256; ++c) {
    std::size_t offset = (static_cast<std::size_t>(c / 32) * 80 + c % 32) * 2;
    cells[offset] = static_cast<uint8_t>(c);
    cells[offset + 1] = static_cast<uint8_t>(0xFF - c);
  }
  PutText(1, TextRowsOnScreen(), "BOTTOM", 0x4F);
  ReadKeyWord();
  platform::EndProgram(0);
}

void WriteSequencer(uint8_t index, uint8_t value) {
  platform::PortOut(0x3C4, index);
  platform::PortOut(0x3C5, value);
}

uint8_t ReadSequencer(uint8_t index) {
  platform::PortOut(0x3C4, index);
  return platform::PortIn(0x3C5);
}

void GlyphsProgram() {
  Registers regs;
  regs.ax = 0x0100;
  regs.cx = 0x2000;  // no cursor over the chart
  platform::Interrupt(0x10, regs);
  uint8_t* cells = platform::TextMemory();
  for (int c = 0; c < 256; ++c) {
    std::size_t offset = (static_cast<std::size_t>(c / 32) * 80 + c % 32) * 2;
    cells[offset] = static_cast<uint8_t>(c);
    cells[offset + 1] = 0x0F;
  }
  PutText(1, 10, "BB", 0xC7);
  for (;;) {
    uint16_t word = ReadKeyWord();
    switch (word & 0xFF) {
      case 0x1B:
        platform::EndProgram(0);
      case 'i':
      case 'k':
        regs = Registers{};
        regs.ax = 0x1003;
        regs.bx = (word & 0xFF) == 'k' ? 1 : 0;
        platform::Interrupt(0x10, regs);
        break;
      case '8':
      case '9': {
        uint8_t clocking = ReadSequencer(0x01);
        WriteSequencer(0x01, (word & 0xFF) == '8' ? clocking | 0x01 : clocking & ~0x01);
        break;
      }
      default:
        break;
    }
  }
}

void GraphicsProgram() {
  SetVideoMode(0x13);
  constexpr uint8_t kColours[3][3] = {{10, 20, 30}, {63, 32, 1}, {0, 63, 0}};
  platform::PortOut(0x3C8, 1);
  for (const auto& colour : kColours)
    for (uint8_t level : colour) platform::PortOut(0x3C9, level);
  for (uint16_t y = 0; y < 200; ++y)
    for (uint16_t x = 0; x < 320; ++x)
      platform::MemWrite(FarPtr{static_cast<uint16_t>(y * 320 + x), platform::kGraphicsSegment},
                         x < 160 ? 1 : 2);
  platform::MemWrite(FarPtr{5 * 320 + 3, platform::kGraphicsSegment}, 3);
  ReadKeyWord();
  SetVideoMode(0x03);
  platform::EndProgram(0);
}

void BusyProgram() {
  volatile uint32_t counter = 0;
  for (;;) counter = counter + 1;
}

void RowsProgram() {
  static zirconia::GraphicsDevice device;
  std::vector<zirconia::DeviceColour> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = RowsPatternColour(static_cast<uint8_t>(i));
  for (uint16_t mode : {0x13, 0x100, 0x101, 0x103, 0x105, 0x107}) {
    device.Init(zirconia::FindMode(mode), true);
    device.SetPalette(palette.data(), 255);
    // Each row starts 3 pixels left of the screen and ends 3 right of it.
    std::vector<uint8_t> row(device.Width + 6u);
    for (int y = 0; y < device.Height; ++y) {
      for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = RowsPatternIndex(static_cast<int>(i) - 3, y);
      device.PutRow(static_cast<int16_t>(y), -3, static_cast<int16_t>(row.size()), row.data());
    }
    ReadKeyWord();
    device.Done();
  }
  platform::EndProgram(0);
}

uint16_t Word(const uint8_t* bytes, int at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// A field of `size` bits at `position` holding the top bits of an 8-bit level.
uint32_t Field(uint8_t level, uint8_t size, uint8_t position) {
  return size == 0 ? 0 : uint32_t{level} >> (8 - size) << position;
}

void DirectProgram() {
  for (uint16_t mode : {0x110, 0x111, 0x112, 0x120, 0x11B}) {
    // The ModeInfoBlock fields the program needs, at their VBE offsets.
    const platform::HeapBlock info(256);
    const FarPtr at = platform::AddressOf(info.bytes());
    Registers regs;
    regs.ax = 0x4F01;
    regs.cx = mode;
    regs.es = at.segment;
    regs.di = at.offset;
    platform::Interrupt(0x10, regs);
    const uint8_t* block = info.bytes();
    const uint16_t pitch = Word(block, 16);
    const uint16_t width = Word(block, 18);
    const uint16_t height = Word(block, 20);
    const int pixelBytes = (block[25] + 7) / 8;
    const uint32_t base = Word(block, 40) | uint32_t{Word(block, 42)} << 16;
    regs = Registers{};
    regs.ax = 0x4F02;
    regs.bx = static_cast<uint16_t>(mode | 0x4000);
    platform::Interrupt(0x10, regs);
    uint8_t* frame = platform::MapPhysicalMemory(base, std::size_t{pitch} * height);
    if (regs.ax != 0x004F || frame == nullptr) platform::EndProgram(1);
    const uint32_t reserved = block[37] == 0 ? 0 : ((1u << block[37]) - 1) << block[38];
    for (int y = 0; y < height; ++y) {
      uint8_t* pixel = frame + std::size_t{pitch} * y;
      for (int x = 0; x < width; ++x, pixel += pixelBytes) {
        const std::array<uint8_t, 3> colour = DirectPatternColour(x, y);
        const uint32_t value = Field(colour[0], block[31], block[32]) |
                               Field(colour[1], block[33], block[34]) |
                               Field(colour[2], block[35], block[36]) | reserved;
        for (int i = 0; i < pixelBytes; ++i) pixel[i] = static_cast<uint8_t>(value >> (8 * i));
      }
    }
    ReadKeyWord();
  }
  SetVideoMode(0x03);
  platform::EndProgram(0);
}

}  // namespace

std::array<uint8_t, 3> DirectPatternColour(int x, int y) {
  // Green is noise in runs of four pixels, so that a scaled window keeps it.
  const uint32_t mixed =
      static_cast<uint32_t>(x / 4) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
  return {static_cast<uint8_t>(x * 255 / 1279), static_cast<uint8_t>(mixed >> 11),
          static_cast<uint8_t>(y * 255 / 1023)};
}

uint8_t RowsPatternIndex(int x, int y) {
  uint32_t mixed = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
  return static_cast<uint8_t>(mixed >> 13);
}

zirconia::DeviceColour RowsPatternColour(uint8_t index) {
  return {static_cast<uint8_t>(index & 63), static_cast<uint8_t>((index >> 6) * 20),
          static_cast<uint8_t>(63 - (index & 63))};
}

void RetraceProgram(int64_t frames) {
  for (int64_t count = 1; frames < 0 || count <= frames; ++count) {
    WaitForRetraceStart();
    PutText(1, 1, "FRAME " + std::to_string(count), 0x07);
    if (KeyWordWaiting()) {
      uint16_t word = ReadKeyWord();
      PutText(1, 2, "KEY " + Hex4(word) + " AT " + std::to_string(count) + "   ", 0x07);
      if (word == 0x011B) platform::EndProgram(0);
    }
  }
  platform::EndProgram(0);
}

std::function<void()> FindTestProgram(const std::string& name) {
  if (name == "echo") return EchoProgram;
  if (name == "charset") return CharsetProgram;
  if (name == "graphics") return GraphicsProgram;
  if (name == "retrace") return [] { RetraceProgram(-1); };
  if (name == "busy") return BusyProgram;
  if (name == "rows") return RowsProgram;
  if (name == "glyphs") return GlyphsProgram;
  if (name == "direct") return DirectProgram;
  return {};
}

std::vector<std::string> TestProgramNames() {
  return {"echo", "charset", "graphics", "retrace", "busy", "rows", "glyphs", "direct"};
}

}  // namespace testprograms
