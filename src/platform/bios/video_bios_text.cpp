// Character services: scrolling a window, reading and writing characters at
// the cursor, and the teletype the console uses when it writes through the
// BIOS. In graphics modes characters are drawn from the font INT 43h points
// to, on the mode's grid of cells 8 dots wide and the BIOS data area's
// character height high (8x16 in the 480-line modes, 8x14 in the 350-line
// ones, 8x8 in the others); scrolling moves whole cell rows of pixels.
#include <algorithm>

#include "platform/bios/video_bios.h"
#include "platform/fonts/rom_fonts.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

constexpr int kCellWidth = 8;  // graphics-mode character cells

}  // namespace

int VideoBios::GraphicsCellHeight() const {
  return std::clamp<int>(BdaByte(0x85), 1, kFontBytesPerChar);
}

// Moves one row of the window [left, right] from fromRow to toRow.
void VideoBios::MoveCellRow(int fromRow, int toRow, int left, int right) {
  const VideoMode& mode = vga_.Mode();
  if (mode.IsText()) {
    uint8_t* text = vga_.TextMemory();
    uint32_t page = PageStartBytes(ActivePage());
    for (int c = left; c <= right; ++c) {
      uint32_t from = (page + (uint32_t(fromRow) * Columns() + c) * 2) & (kTextMemoryBytes - 2);
      uint32_t to = (page + (uint32_t(toRow) * Columns() + c) * 2) & (kTextMemoryBytes - 2);
      text[to] = text[from];
      text[to + 1] = text[from + 1];
    }
    return;
  }
  const int height = GraphicsCellHeight();
  for (int line = 0; line < height; ++line)
    for (int x = left * kCellWidth; x < (right + 1) * kCellWidth; ++x)
      WritePixel(x, toRow * height + line, ReadPixel(x, fromRow * height + line));
}

// Blanks a rectangle of cells: spaces in `fill` in text modes, pixels of
// colour `fill` in graphics modes.
void VideoBios::FillCellRect(int top, int left, int bottom, int right, uint8_t fill) {
  const VideoMode& mode = vga_.Mode();
  for (int r = top; r <= bottom; ++r) {
    if (mode.IsText()) {
      uint8_t* text = vga_.TextMemory();
      uint32_t page = PageStartBytes(ActivePage());
      for (int c = left; c <= right; ++c) {
        uint32_t at = (page + (uint32_t(r) * Columns() + c) * 2) & (kTextMemoryBytes - 2);
        text[at] = 0x20;
        text[at + 1] = fill;
      }
    } else {
      const int height = GraphicsCellHeight();
      for (int line = 0; line < height; ++line)
        for (int x = left * kCellWidth; x < (right + 1) * kCellWidth; ++x)
          WritePixel(x, r * height + line, fill);
    }
  }
}

void VideoBios::Scroll(Registers& regs, bool up) {
  int top = regs.ch();
  int left = regs.cl();
  int bottom = std::min<int>(regs.dh(), Rows() - 1);
  int right = std::min<int>(regs.dl(), Columns() - 1);
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int lines = regs.al();
  if (lines == 0 || lines >= height) {
    FillCellRect(top, left, bottom, right, regs.bh());
    return;
  }
  if (up) {
    for (int r = top; r + lines <= bottom; ++r) MoveCellRow(r + lines, r, left, right);
    FillCellRect(bottom - lines + 1, left, bottom, right, regs.bh());
  } else {
    for (int r = bottom; r - lines >= top; --r) MoveCellRow(r - lines, r, left, right);
    FillCellRect(top, left, top + lines - 1, right, regs.bh());
  }
}

void VideoBios::ReadCharacter(Registers& regs) {
  const VideoMode& mode = vga_.Mode();
  uint16_t position = CursorPosition(regs.bh());
  if (!mode.IsText()) {
    regs.ax = 0;  // graphics characters are not read back
    return;
  }
  uint32_t at =
      (PageStartBytes(regs.bh() & 7) +
       (uint32_t{static_cast<uint8_t>(position >> 8)} * Columns() + (position & 0xFF)) * 2) &
      (kTextMemoryBytes - 2);
  regs.ax = static_cast<uint16_t>(vga_.TextMemory()[at] | vga_.TextMemory()[at + 1] << 8);
}

void VideoBios::WriteCharacters(Registers& regs, bool withAttribute) {
  const VideoMode& mode = vga_.Mode();
  uint16_t position = CursorPosition(regs.bh());
  int row = position >> 8;
  int column = position & 0xFF;
  if (mode.IsText()) {
    uint32_t at = PageStartBytes(regs.bh() & 7) + (uint32_t(row) * Columns() + column) * 2;
    for (uint16_t i = 0; i < regs.cx; ++i, at += 2) {
      uint32_t cell = at & (kTextMemoryBytes - 2);
      vga_.TextMemory()[cell] = regs.al();
      if (withAttribute) vga_.TextMemory()[cell + 1] = regs.bl();
    }
    return;
  }
  // In graphics modes both functions draw in colour BL, wrapping at the
  // right edge onto the next row, as far as the screen goes.
  for (uint16_t i = 0; i < regs.cx; ++i) {
    int c = column + i;
    int r = row + c / Columns();
    if (r >= Rows()) break;
    DrawGraphicsChar(c % Columns(), r, regs.al(), regs.bl());
  }
}

void VideoBios::DrawGraphicsChar(int column, int row, uint8_t code, uint8_t colour) {
  const VideoMode& mode = vga_.Mode();
  // Bit 7 of the colour XORs the character onto the screen, except in
  // 256-colour modes where it is part of the colour.
  bool xorMode = (colour & 0x80) && mode.bits < 8;
  const int height = GraphicsCellHeight();
  const uint32_t glyph = machine_.GetVector(0x43).Linear() + uint32_t{code} * height;
  for (int line = 0; line < height; ++line) {
    int y = row * height + line;
    const uint8_t bits = machine_.Read8(glyph + line);
    for (int dot = 0; dot < kCellWidth; ++dot) {
      int x = column * kCellWidth + dot;
      bool on = bits & (0x80 >> dot);
      if (xorMode) {
        if (on) WritePixel(x, y, colour);  // WritePixel applies the XOR
      } else {
        WritePixel(x, y, on ? colour : 0);
      }
    }
  }
}

void VideoBios::ScrollUpOneLine(uint8_t fill) {
  Registers scroll;
  scroll.ax = 0x0601;
  scroll.set_bh(fill);
  scroll.cx = 0;
  scroll.set_dh(static_cast<uint8_t>(Rows() - 1));
  scroll.set_dl(static_cast<uint8_t>(Columns() - 1));
  Scroll(scroll, true);
}

void VideoBios::Teletype(Registers& regs) {
  const VideoMode& mode = vga_.Mode();
  uint8_t page = static_cast<uint8_t>(ActivePage());
  uint16_t position = CursorPosition(page);
  int row = position >> 8;
  int column = position & 0xFF;
  uint8_t code = regs.al();
  auto attributeAtCursor = [&]() -> uint8_t {
    if (!mode.IsText()) return 0;
    uint32_t at = (PageStartBytes(page) + (uint32_t(row) * Columns() + column) * 2 + 1) &
                  (kTextMemoryBytes - 1);
    return vga_.TextMemory()[at];
  };
  switch (code) {
    case 0x07:  // bell: the PC speaker is not emulated
      return;
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      if (mode.IsText()) {
        uint32_t at = (PageStartBytes(page) + (uint32_t(row) * Columns() + column) * 2) &
                      (kTextMemoryBytes - 2);
        vga_.TextMemory()[at] = code;
      } else {
        DrawGraphicsChar(column, row, code, regs.bl());
      }
      if (++column >= Columns()) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row >= Rows()) {
    // The new bottom line takes the attribute under the cursor.
    row = Rows() - 1;
    SetCursorPosition(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
    ScrollUpOneLine(attributeAtCursor());
    return;
  }
  SetCursorPosition(page, static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

}  // namespace platform
