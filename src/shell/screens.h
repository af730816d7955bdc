// The two built-in crunched text images, generated at build time from the
// art sources in shell/art.
#pragma once

#include <cstdint>
#include <span>

namespace zirconia {

// 80 x 25 cells, decoded at offset 0.
std::span<const uint8_t> MainScreen();
// Rows 1 to 23, decoded at offset 0.
std::span<const uint8_t> HelpScreen();

}  // namespace zirconia
