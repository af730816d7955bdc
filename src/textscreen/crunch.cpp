// Expands a crunched text screen image into the colour text buffer. The byte
// code: 0-15 set the foreground, 16-23 the background, 24 starts the next
// row, 25 n writes n+1 spaces, 26 n c writes n+1 copies of c, 27 toggles
// blink, 28-31 do nothing, and 32-255 are characters.
#include "textscreen/crunch.h"

#include "platform/pc.h"
#include "textscreen/text_buffer.h"

namespace zirconia {
namespace {

constexpr uint8_t kLastForeground = 15;
constexpr uint8_t kLastBackground = 23;
constexpr uint8_t kNextRow = 24;
constexpr uint8_t kSpaceRun = 25;
constexpr uint8_t kCharacterRun = 26;
constexpr uint8_t kBlinkToggle = 27;
constexpr uint8_t kFirstCharacter = 32;

}  // namespace

void UncrunchScreen(const uint8_t* source, uint16_t destinationOffset, uint16_t length) {
  uint8_t* cells = platform::TextMemory();
  uint8_t attribute = 0x00;
  uint16_t lineStart = destinationOffset;
  uint16_t position = destinationOffset;
  auto put = [&](uint8_t character, unsigned count) {
    for (unsigned k = 0; k < count; ++k) {
      StoreCell(cells, position, character, attribute);
      position = static_cast<uint16_t>(position + 2);
    }
  };

  std::size_t i = 0;
  while (i < length) {
    uint8_t code = source[i++];
    if (code <= kLastForeground) {
      attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
    } else if (code <= kLastBackground) {
      attribute = static_cast<uint8_t>((attribute & 0x8F) | ((code - 16) << 4));
    } else if (code == kNextRow) {
      lineStart = static_cast<uint16_t>(lineStart + kTextRowBytes);
      position = lineStart;
    } else if (code == kSpaceRun) {
      if (i + 1 > length) break;
      put(' ', source[i] + 1u);
      i += 1;
    } else if (code == kCharacterRun) {
      if (i + 2 > length) break;
      put(source[i + 1], source[i] + 1u);
      i += 2;
    } else if (code == kBlinkToggle) {
      attribute ^= 0x80;
    } else if (code >= kFirstCharacter) {
      put(code, 1);
    }
  }
}

}  // namespace zirconia
