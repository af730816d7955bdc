// PNG output for screenshots: 8-bit RGB, no interlace, through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// A picture as three bytes (red, green, blue) per pixel, rows top to bottom.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Writes `picture` to `path`; false with a reason in `error` when it cannot.
bool WritePng(const std::string& path, const RgbPicture& picture, std::string& error);

}  // namespace frontend
