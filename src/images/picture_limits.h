// The largest picture the viewers take: a decoder refuses one whose header
// promises more pixels before it allocates anything for it, so a file of a
// few bytes cannot ask for gigabytes.
#pragma once

#include <cstdint>

namespace zirconia {

constexpr uint64_t kLargestPicturePixels = uint64_t{8192} * 8192;

constexpr bool PictureSizeAllowed(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width <= UINT16_MAX && height <= UINT16_MAX &&
         uint64_t{width} * height <= kLargestPicturePixels;
}

}  // namespace zirconia
