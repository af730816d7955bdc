// Code page 437 as Unicode, for the text dumps of the headless front end.
// Every byte has a glyph: the control range 01h-1Fh and 7Fh show as the
// symbols a VGA draws for them, 00h as a space.
#pragma once

#include <cstdint>
#include <string>

namespace frontend {

// The Unicode code point drawn for a CP437 byte.
char32_t Cp437ToUnicode(uint8_t byte);

// Appends the UTF-8 form of a code point to `out`.
void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace frontend
