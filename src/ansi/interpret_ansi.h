// The program's path of the ANSI interpreter: turns a file of CP437 text
// with escape sequences into a tall page of character cells (the CellBuffer)
// kept in one XMS block, read in 4096-byte blocks through DOS.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ansi/ansi_state_machine.h"
#include "xms/xms.h"

namespace zirconia {

// What interpreting a file found: the last row its text reached and the
// last ESC[?33h/l in it.
struct InterpretResult {
  int32_t highWater = 0;
  IceRequest ice = IceRequest::None;
  // A read failed part-way: the page is not to be shown. One unreadable
  // file, or archive member, must not end the session.
  bool readFailed = false;
};

// Renders the file into the XMS block `page`, which must hold at least
// bufferRows + 1 rows of pageWidth cells. Nothing when the file cannot be
// opened (and nothing is cleared then).
[[nodiscard]] std::optional<InterpretResult> InterpretAnsi(std::string_view fileName,
                                                           XmsHandle page, uint16_t pageWidth,
                                                           int32_t bufferRows);

// Blanks rows 1..bufferRows of the block (space, 07h), as the interpreter's
// first step does; for a page whose file could not be read.
void ClearAnsiBuffer(XmsHandle page, uint16_t pageWidth, int32_t bufferRows);

}  // namespace zirconia
