// Small helpers the decoders share: a 16-bit field and the default-extension
// rule of the file names they are given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace zirconia {

// A 16-bit field stored low byte first.
inline uint16_t LittleWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The name split into directory, name and extension (cut to 67, 8 and 4
// characters) and joined again, with `extension` put in when it had none.
std::string WithDefaultExtension(std::string_view fileName, std::string_view extension);

}  // namespace zirconia
