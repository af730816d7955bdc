// Direct text output (PutText with inline attribute codes) and text-mode
// control (cursor shape, 25/50 rows, CRT offset).
#pragma once

#include <cstdint>
#include <string_view>

namespace zirconia {

constexpr char kSetAttribute = 0x13;  // PutText: the next byte is the attribute
constexpr char kSkipCell = 0x14;      // PutText: leave one cell as it is

void PutText(std::string_view text, uint16_t column, uint16_t row, uint8_t attribute);
// Every byte as its glyph, 13h and 14h included: for text that comes from
// files (SAUCE fields, typed names), which must never act as codes.
void PutData(std::string_view text, uint16_t column, uint16_t row, uint8_t attribute);
void SetCursorShape(uint8_t kind);
void SetCursorType(uint16_t shape);
void SetTextRows(uint8_t choice);
// After a font of `height` lines (8 to 32) was loaded with INT 10h AX=1110h,
// which makes the cells that high: 400 / height rows on the screen.
void UseCellHeight(uint8_t height);
void SetCrtcOffset(uint16_t cells);

uint8_t TextRows();    // 25 or 50, or 400 / CharHeight() after UseCellHeight
uint8_t CharHeight();  // 16 or 8, or the height a loaded font gave the cells

}  // namespace zirconia
