// String helpers of the selector: fitting a text to a field width, and the
// extension of a file name that picks a viewer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zirconia {

// The first `width` characters of `text`, padded with `fill` to `width`.
std::string PadText(std::string_view text, uint8_t width, char fill);

// From the first "." after the last "\" or ":" to the end, at most 4
// characters; empty when that part has no dot.
std::string FileExtension(std::string_view name);

}  // namespace zirconia
