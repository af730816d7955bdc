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
  zirconia::PixelFormat format = zirconia::PixelFormat::Indexed;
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
  const std::size_t bytes = std::size_t{count} * zirconia::BytesPerPixel(CurrentRecording().format);
  CurrentRecording().rows.push_back(
      RecordedRow{static_cast<int16_t>(row), std::vector<uint8_t>(pixels, pixels + bytes)});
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
    r.format = info.format;
    return true;
  }
  bool TakesBgrx() const override { return takesBgrx; }
  void PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) override {
    row_(pixels, row, count);
  }
  bool takesBgrx = false;  // what the direct-colour decoders are told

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
    TheRecordingSink().takesBgrx = false;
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

// A PNG that promises 65535x65535 pixels: the signature, an IHDR of 8-bit
// RGB with its CRC, and an empty IDAT's length and type where the header
// ends, nothing after.
inline std::string HugePngHeader() {
  const std::string ihdr =
      std::string("IHDR") + std::string("\0\0\xFF\xFF\0\0\xFF\xFF\x08\x02\0\0\0", 13);
  uint32_t crc = 0xFFFFFFFFu;
  for (char byte : ihdr) {
    crc ^= static_cast<uint8_t>(byte);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0D", 4) + ihdr;
  for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(crc >> shift);
  return png + std::string("\0\0\0\0IDAT", 8);
}

// A netpbm picture of any kind the tools write (P5 or P6, 8 or 16 bits),
// as 8-bit RGB: grey repeated, 16-bit levels cut to their high byte.
inline std::optional<Ppm> ReadAnyPnm(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  std::size_t pos = 0;
  auto number = [&]() {
    while (pos < bytes.size() && isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
    int value = 0;
    while (pos < bytes.size() && isdigit(static_cast<unsigned char>(bytes[pos])))
      value = value * 10 + (bytes[pos++] - '0');
    return value;
  };
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6'))
    return std::nullopt;
  const int channels = bytes[1] == '6' ? 3 : 1;
  pos = 2;
  Ppm ppm;
  ppm.width = number();
  ppm.height = number();
  const int maxval = number();
  ++pos;
  const int sampleBytes = maxval > 255 ? 2 : 1;
  const std::size_t samples = static_cast<std::size_t>(ppm.width) * ppm.height * channels;
  if (bytes.size() < pos + samples * sampleBytes) return std::nullopt;
  ppm.rgb.resize(static_cast<std::size_t>(ppm.width) * ppm.height * 3);
  for (std::size_t i = 0; i < samples; ++i) {
    const auto level = static_cast<uint8_t>(bytes[pos + i * sampleBytes]);
    if (channels == 3) {
      ppm.rgb[i] = level;
    } else {
      for (int c = 0; c < 3; ++c) ppm.rgb[i * 3 + c] = level;
    }
  }
  return ppm;
}

// A picture with smooth parts and sharp edges in every channel, 8 or 16
// bits a level, colour or grey.
inline void WritePnm(const std::filesystem::path& path, int width, int height, bool sixteen,
                     bool grey) {
  const int maxval = sixteen ? 65535 : 255;
  std::string bytes = std::string(grey ? "P5\n" : "P6\n") + std::to_string(width) + " " +
                      std::to_string(height) + "\n" + std::to_string(maxval) + "\n";
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < (grey ? 1 : 3); ++c) {
        const uint32_t mixed = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u ^ c * 977u);
        const int level = ((x / 5 + y / 7) % 3 == 0) ? static_cast<int>(mixed >> 16 & 0xFFFF)
                                                     : (x * 65535 / width + c * 20000) % 65536;
        if (sixteen) {
          bytes += static_cast<char>(level >> 8);
          bytes += static_cast<char>(level & 0xFF);
        } else {
          bytes += static_cast<char>(level >> 8);
        }
      }
    }
  }
  WriteFile(path, bytes);
}

}  // namespace zctest
