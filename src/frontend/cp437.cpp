// CP437 glyphs for text dumps, from the platform's code page table, and a
// small UTF-8 encoder.
#include "frontend/cp437.h"

#include "platform/fonts/cp437.h"

namespace frontend {

char32_t Cp437ToUnicode(uint8_t byte) {
  // The table keeps 00h as U+0000; on screen it is blank, so dump a space.
  if (byte == 0) return U' ';
  return platform::kCp437ToUnicode[byte];
}

void AppendUtf8(char32_t codePoint, std::string& out) {
  auto put = [&out](uint32_t value) { out.push_back(static_cast<char>(value)); };
  uint32_t c = codePoint;
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

}  // namespace frontend
