// The program's path of the ANSI interpreter: turns a file of CP437 text
// with escape sequences into a tall page of character cells (the CellBuffer)
// kept in one XMS block, read in 4096-byte blocks through DOS.
#pragma once

#include <cstdint>
#include <string_view>

#include "xms/xms.h"

namespace zirconia {

// The XMS block holding the page; set by the view driver before
// InterpretAnsi and read by the viewer.
XmsHandle& AnsiBufferHandle();

// Renders the file into the block named by AnsiBufferHandle, which must
// hold at least bufferRows + 1 rows of pageWidth cells. When the file cannot
// be opened nothing is cleared and highWater is left as it was. False when a
// read failed part-way: the page is then not to be shown.
bool InterpretAnsi(std::string_view fileName, uint16_t pageWidth, int32_t bufferRows,
                   int32_t& highWater);

// Blanks rows 1..bufferRows of the block (space, 07h), as the interpreter's
// first step does; for a page whose file could not be read.
void ClearAnsiBuffer(uint16_t pageWidth, int32_t bufferRows);

void InitAnsiInterpreterModule();

}  // namespace zirconia
