// The title the front end shows for the program (its window's title bar),
// through the PC's host services (INT 2Fh AX=E000h/E001h). On a PC without
// them nothing is called.
#pragma once

#include <string_view>

namespace zirconia {

// `text` in CP437; empty gives the front end its own title back.
void ShowTitle(std::string_view text);

}  // namespace zirconia
