// Crunched text screen images: expanding them into the colour text buffer.
#pragma once

#include <cstdint>

namespace zirconia {

// destinationOffset is a byte offset into the text buffer at B800h.
void UncrunchScreen(const uint8_t* source, uint16_t destinationOffset, uint16_t length);

}  // namespace zirconia
