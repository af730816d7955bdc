// The ANSI view: page sizing, interpretation into XMS, the scroll viewer.
#pragma once

#include <cstdint>
#include <string_view>

namespace zirconia {

void ViewAnsiFile(std::string_view fileName, uint8_t textMode, int32_t lineLimit);

}  // namespace zirconia
