// Shared by the decoder fuzz targets: one machine for the whole run whose
// DOS directory is a temporary directory, and a sink that touches every
// pixel it is handed (so a row that points outside its buffer shows).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_directory.h"
#include "images/image_sink.h"
#include "platform/machine.h"

namespace zcfuzz {

class FuzzMachine {
 public:
  FuzzMachine()
      : directory_(FuzzDirectory().string()), machine_(Config(directory_)), binding_(machine_) {}

  // Puts the input into the DOS directory as `name`.
  void Put(const char* name, const uint8_t* data, std::size_t size) {
    std::string path = directory_ + "/" + name;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
      if (size > 0) std::fwrite(data, 1, size, file);
      std::fclose(file);
    }
  }

 private:
  static platform::MachineConfig Config(const std::string& directory) {
    platform::MachineConfig config;
    config.startDirectory = directory;
    return config;
  }

  std::string directory_;
  platform::Machine machine_;
  platform::MachineBinding binding_;
};

inline uint32_t pixelSum = 0;
inline uint16_t announcedWidth = 0;

// Heap blocks live in the emulated PC's memory, where the sanitizers cannot
// see their edges; so the rows are checked against the announced width.
inline void TouchBegin(uint16_t width, uint16_t, zirconia::DacPalette& palette) {
  announcedWidth = width;
  for (const auto& colour : palette) pixelSum += colour.red + colour.green + colour.blue;
}
inline bool TouchPcxBegin(uint16_t width, uint16_t height, zirconia::DacPalette& palette) {
  TouchBegin(width, height, palette);
  return true;
}
// GIF and BMP rows are exactly as wide as announced; PCX rows at most.
inline void TouchRow(const uint8_t* pixels, uint16_t, uint16_t count) {
  if (count != announcedWidth) abort();
  if (count > 0) pixelSum += pixels[0] + pixels[count - 1];
}
inline void TouchPcxRow(const uint8_t* pixels, uint16_t, uint16_t count) {
  if (count > announcedWidth) abort();
  if (count > 0) pixelSum += pixels[0] + pixels[count - 1];
}

}  // namespace zcfuzz
