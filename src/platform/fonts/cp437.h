// Code page 437: the character set of the PC's text modes and ROM fonts.
// The table maps each of the 256 codes to the Unicode character of its
// shape; the font converter uses it to pick glyphs, and text dumps use it to
// turn screen cells into readable text.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Unicode code point of each CP437 code. Code 00h maps to U+0000 (the ROM
// shows it blank); 20h is the space and FFh the no-break space.
extern const std::array<char32_t, 256> kCp437ToUnicode;

}  // namespace platform
