// Direct text output and text-mode control: PutText writes cells straight
// into the text buffer with inline attribute and skip codes; the cursor shape,
// 25/50-row text modes and the CRT controller's row pitch are set here, and
// the current viewer geometry (TextRows, CharHeight) is kept for the viewers.
#include "textscreen/text_output.h"

#include <array>

#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "run/run_bound.h"
#include "textscreen/text_buffer.h"

namespace zirconia {
namespace {

struct TextOutputState {
  uint8_t textRows = 25;
  uint8_t charHeight = 16;
};

RunBound<TextOutputState> textOutput;

// Start/end scan lines for cursor kinds 0-3: underline, block, lower half,
// hidden.
constexpr std::array<uint16_t, 4> kCursorShapes = {0x0607, 0x0007, 0x0407, 0x2000};

}  // namespace

void PutText(std::string_view text, uint16_t column, uint16_t row, uint8_t attribute) {
  uint8_t* cells = platform::TextMemory();
  uint16_t offset = CellOffset(column, row);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<uint8_t>(text[i]);
    if (byte == static_cast<uint8_t>(kSetAttribute)) {
      if (++i == text.size()) break;
      attribute = static_cast<uint8_t>(text[i]);
    } else if (byte == static_cast<uint8_t>(kSkipCell)) {
      offset = static_cast<uint16_t>(offset + 2);
    } else {
      StoreCell(cells, offset, byte, attribute);
      offset = static_cast<uint16_t>(offset + 2);
    }
  }
}

void PutData(std::string_view text, uint16_t column, uint16_t row, uint8_t attribute) {
  uint8_t* cells = platform::TextMemory();
  uint16_t offset = CellOffset(column, row);
  for (char byte : text) {
    StoreCell(cells, offset, static_cast<uint8_t>(byte), attribute);
    offset = static_cast<uint16_t>(offset + 2);
  }
}

void SetCursorShape(uint8_t kind) {
  // No caller passes a kind above 3; such a kind gets the normal underline.
  SetCursorType(kind < kCursorShapes.size() ? kCursorShapes[kind] : kCursorShapes[0]);
}

void SetCursorType(uint16_t shape) {
  platform::Registers regs;
  regs.set_ah(0x01);
  regs.cx = shape;
  platform::Interrupt(0x10, regs);
}

void SetTextRows(uint8_t choice) {
  if (choice == 0) {
    platform::SetTextMode(3);
    *textOutput = TextOutputState{25, 16};
  } else if (choice == 1) {
    platform::SetTextMode(3 + 0x100);
    *textOutput = TextOutputState{50, 8};
  }
}

void UseCellHeight(uint8_t height) {
  constexpr int kScreenLines = 400;
  if (height < 8 || height > 32) return;
  *textOutput = TextOutputState{static_cast<uint8_t>(kScreenLines / height), height};
}

void SetCrtcOffset(uint16_t cells) {
  platform::PortOut(kCrtcIndexPort, kCrtcOffsetIndex);
  platform::PortOut(kCrtcDataPort, static_cast<uint8_t>(cells / 2));
}

uint8_t TextRows() {
  return textOutput->textRows;
}
uint8_t CharHeight() {
  return textOutput->charHeight;
}

}  // namespace zirconia
