// The ANSI view: page sizing, interpretation into XMS, the scroll viewer.
#pragma once

#include <cstdint>
#include <string_view>

namespace zirconia {

// Shows an ANSI file: textMode 0 for 80x25, 1 for 80x50; lineLimit above 0
// fixes the page's rows, 0 or below takes as many as free XMS holds.
void ViewAnsiFile(std::string_view fileName, uint8_t textMode, int32_t lineLimit);

// Resets the ANSI viewer's module state (page handle, key table).
void InitAnsiModules();

}  // namespace zirconia
