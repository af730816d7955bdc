// Test support for the picture decoders: a machine whose DOS drive shows a
// temporary directory, a sink that records what a decoder hands over, and
// small readers for the reference outputs of the netpbm tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "images/picture_sink.h"
#include "platform/machine.h"
#include "support/machine_test.h"
#include "support/process_spawner.h"

namespace zctest {

struct RecordedRow {
  int16_t row = 0;
  std::vector<uint8_t> pixels;
};

// Everything a decoder handed to its sink.
struct Recording {
  int beginCalls = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  zirconia::DacPalette palette{};
  std::vector<RecordedRow> rows;

  std::vector<int16_t> RowNumbers() const {
    std::vector<int16_t> numbers;
    for (const RecordedRow& r : rows) numbers.push_back(r.row);
    return numbers;
  }
};

inline Recording& CurrentRecording() {
  static Recording recording;
  return recording;
}

inline void RecordRow(const uint8_t* pixels, uint16_t row, uint16_t count) {
  CurrentRecording().rows.push_back(
      RecordedRow{static_cast<int16_t>(row), std::vector<uint8_t>(pixels, pixels + count)});
}

// A sink that records into CurrentRecording(), its rows through `row`.
class RecordingSink final : public zirconia::PictureSink {
 public:
  using RowFunction = void (*)(const uint8_t* pixels, uint16_t row, uint16_t count);
  explicit RecordingSink(RowFunction row = RecordRow) : row_(row) {}
  bool Begin(const zirconia::PictureInfo& info) override {
    Recording& r = CurrentRecording();
    ++r.beginCalls;
    r.width = info.width;
    r.height = info.height;
    r.palette = info.palette;
    return true;
  }
  void PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) override {
    row_(pixels, row, count);
  }

 private:
  RowFunction row_;
};

inline RecordingSink& TheRecordingSink() {
  static RecordingSink sink;
  return sink;
}
// The GIF palette a run keeps from file to file.
inline zirconia::DacPalette& TheGifPalette() {
  static zirconia::DacPalette palette{};
  return palette;
}

// A machine at power-on whose current DOS directory is a fresh temporary
// directory.
class DecoderTest : public MachineInDirectoryTest {
 protected:
  DecoderTest() : MachineInDirectoryTest({}, Start::PoweredOn) {
    CurrentRecording() = Recording{};
    TheGifPalette() = {};
  }

  // Puts `bytes` into the DOS directory under an 8.3 name.
  void PutFile(const std::string& dosName, const std::string& bytes) {
    WriteFile(directory / dosName, bytes);
  }
  const std::filesystem::path& dir() const { return directory.path(); }
  Recording& recording() { return CurrentRecording(); }
};

// --- Reference tools ----------------------------------------------------------

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; true when it succeeded.
inline bool RunTool(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

inline std::string Quote(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// A binary PPM (P6, maxval 255) as the netpbm tools write it.
struct Ppm {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel

  const uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

inline std::optional<Ppm> ReadPpm(const std::filesystem::path& path) {
  std::string bytes = ReadFile(path);
  std::size_t pos = 0;
  auto token = [&]() -> std::string {
    while (pos < bytes.size()) {
      if (bytes[pos] == '#') {
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      } else if (isspace(static_cast<unsigned char>(bytes[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    std::size_t start = pos;
    while (pos < bytes.size() && !isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    return bytes.substr(start, pos - start);
  };
  if (token() != "P6") return std::nullopt;
  Ppm ppm;
  ppm.width = std::atoi(token().c_str());
  ppm.height = std::atoi(token().c_str());
  if (token() != "255") return std::nullopt;
  ++pos;  // the single white-space byte before the raster
  std::size_t size = static_cast<std::size_t>(ppm.width) * ppm.height * 3;
  if (bytes.size() < pos + size) return std::nullopt;
  ppm.rgb.assign(bytes.begin() + pos, bytes.begin() + pos + size);
  return ppm;
}

inline void WritePpm(const std::filesystem::path& path, const Ppm& ppm) {
  std::string bytes =
      "P6\n" + std::to_string(ppm.width) + " " + std::to_string(ppm.height) + "\n255\n";
  bytes.append(ppm.rgb.begin(), ppm.rgb.end());
  WriteFile(path, bytes);
}

// A synthetic picture of at most `colours` distinct colours whose red, green
// and blue all differ, so that a swapped channel or a shifted column shows.
inline Ppm SyntheticPicture(int width, int height, int colours) {
  Ppm ppm{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int c = (x * 7 + y * 13 + (x / 5) * (y / 3)) % colours;
      ppm.rgb.push_back(static_cast<uint8_t>(c * 255 / std::max(colours - 1, 1)));
      ppm.rgb.push_back(static_cast<uint8_t>((c * 97 + 31) % 256));
      ppm.rgb.push_back(static_cast<uint8_t>((c * 53 + 200) % 256));
    }
  }
  return ppm;
}

inline std::string Le16(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
inline std::string Le32(uint32_t v) {
  return Le16(v & 0xFFFF) + Le16(v >> 16);
}

}  // namespace zctest
