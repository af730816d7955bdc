// Small helpers the decoders share for reading a picture file through the
// DOS services: a counted read, a 16-bit field, and the default-extension
// rule. Files and heap blocks are held by platform::DosFile and
// platform::HeapBlock.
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

// Reads up to `count` bytes; the result is how many arrived (0 on an error).
uint32_t ReadCounted(uint16_t handle, void* buffer, uint32_t count);

// The name split into directory, name and extension (cut to 67, 8 and 4
// characters) and joined again, with `extension` put in when it had none.
std::string WithDefaultExtension(std::string_view fileName, std::string_view extension);

}  // namespace zirconia
