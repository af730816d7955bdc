// The program's path of the ANSI interpreter: turns a file of CP437 text
// with escape sequences into a tall page of character cells (the CellBuffer)
// kept in one XMS block, read in 4096-byte blocks through DOS.
#pragma once

#include <cstdint>
#include <functional>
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
// bufferRows + 1 rows of pageWidth cells. A `textWidth` below the page
// width wraps the text there, the cells right of it left blank. Nothing
// when the file cannot be opened (and nothing is cleared then).
[[nodiscard]] std::optional<InterpretResult> InterpretAnsi(std::string_view fileName,
                                                           XmsHandle page, uint16_t pageWidth,
                                                           int32_t bufferRows,
                                                           uint16_t textWidth = 0);

// The rows a text reaches on a page without a bottom: `feed` runs the
// interpreter over it (false when it could not be read), keeping no cells.
[[nodiscard]] std::optional<int32_t> MeasureRows(uint16_t pageWidth,
                                                 const std::function<bool(AnsiInterpreter&)>& feed);

// The rows the file's text reaches on a page without a bottom: the
// interpreter run over it keeping no cells. Nothing when it cannot be read.
[[nodiscard]] std::optional<int32_t> MeasureAnsiRows(std::string_view fileName, uint16_t pageWidth);

// The bytes of the file that are text: all of them up to where its SAUCE
// data starts, whether or not a Ctrl-Z comes before it.
uint32_t AnsiTextBytes(std::string_view fileName);

// Blanks rows 1..bufferRows of the block (space, 07h), as the interpreter's
// first step does; for a page whose file could not be read.
void ClearAnsiBuffer(XmsHandle page, uint16_t pageWidth, int32_t bufferRows);

}  // namespace zirconia
