// PCX decoding: header checks, the palette at the end of the file, and the
// run-length expansion into a row buffer, where a run may spill past the
// end of one row into the start of the next.
//
// The encoded data is served from a 4096-byte read buffer. Past the end of
// the file the buffer is served as zeros, so a short file decodes to the
// last row with colour 0 and nothing undefined is ever read.
#include "images/pcx_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "images/image_file.h"

namespace zirconia {

namespace {

struct PcxModule {
  PcxImageSink sink;
  DacPalette palette{};
};
PcxModule pcx;

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kReadBufferSize = 4096;
constexpr uint32_t kPaletteBlock = 769;  // the 0x0C marker and 768 bytes
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr uint8_t kRunFlags = 0xC0;

// The encoded picture data, one file read per 4096 bytes.
class PcxReader {
 public:
  explicit PcxReader(uint16_t file) : file_(file) {}

  // Expands encoded bytes into `row` from `filled` until it holds at least
  // `rowLength` bytes; the result is how many it holds. The buffer position
  // and the run value are kept in locals so that stores to the row do not
  // make them reload.
  std::size_t ExpandRow(uint8_t* row, std::size_t filled, std::size_t rowLength,
                        uint8_t& lastRunValue) {
    std::size_t pos = bufPos_;
    uint8_t runValue = lastRunValue;
    auto next = [&] {
      if (pos == kReadBufferSize) {
        Refill();
        pos = 0;
      }
      return buffer_[pos++];
    };
    while (filled < rowLength) {
      uint8_t b = next();
      if (b >= kRunFlags) {
        std::size_t n = b & 0x3F;
        runValue = next();
        std::fill_n(row + filled, n, runValue);
        filled += n;
      } else {
        row[filled++] = b;
      }
    }
    bufPos_ = pos;
    lastRunValue = runValue;
    return filled;
  }

  // Whether every byte from here on is a zero past the end of the file.
  bool Exhausted() const { return ended_ && bufPos_ >= arrived_; }

  // Whether a read since the last call reported an error (the end of the
  // file is none).
  bool TakeReadError() {
    bool error = readError_;
    readError_ = false;
    return error;
  }

 private:
  void Refill() {
    buffer_.fill(0);
    uint32_t arrived = 0;
    if (platform::ReadFile(file_, buffer_.data(), kReadBufferSize, arrived) !=
        platform::DosError::None) {
      readError_ = true;
    }
    arrived_ = std::min<std::size_t>(arrived, kReadBufferSize);
    ended_ = arrived_ < kReadBufferSize;
    bufPos_ = 0;
  }

  uint16_t file_;
  std::array<uint8_t, kReadBufferSize> buffer_{};
  std::size_t bufPos_ = kReadBufferSize;
  std::size_t arrived_ = 0;
  bool ended_ = false;
  bool readError_ = false;
};

// The header tests, the palette and the return to the picture data; false
// refuses the file.
bool ReadHeaderAndPalette(uint16_t file, std::array<uint8_t, kHeaderSize>& header) {
  if (ReadCounted(file, header.data(), kHeaderSize) < kHeaderSize) return false;
  if (header[0] != 0x0A || header[2] != 1 || header[3] != 8 || header[1] != 5) return false;
  uint32_t size = 0;
  if (platform::FileSize(file, size) != platform::DosError::None || size < kPaletteBlock) {
    return false;
  }
  uint8_t marker = 0;
  if (platform::SeekFile(file, size - kPaletteBlock) != platform::DosError::None ||
      ReadCounted(file, &marker, 1) != 1 || marker != kPaletteMarker) {
    return false;
  }
  std::array<uint8_t, 768> levels{};
  if (ReadCounted(file, levels.data(), levels.size()) < levels.size()) return false;
  for (std::size_t i = 0; i < pcx.palette.size(); ++i) {
    pcx.palette[i] = DeviceColour{levels[i * 3], levels[i * 3 + 1], levels[i * 3 + 2]};
  }
  return platform::SeekFile(file, kHeaderSize) == platform::DosError::None;
}

}  // namespace

PcxImageSink& PcxSink() {
  return pcx.sink;
}
DacPalette& PcxPalette() {
  return pcx.palette;
}

void InitPcxModule() {
  pcx = PcxModule{};
}

bool DecodePcxFile(std::string_view fileName) {
  platform::DosFile file;
  if (!file.Open(fileName)) return false;
  std::array<uint8_t, kHeaderSize> header{};
  if (!ReadHeaderAndPalette(file.handle(), header)) return false;

  const uint16_t xMin = LittleWord(&header[4]), yMin = LittleWord(&header[6]);
  const uint16_t xMax = LittleWord(&header[8]), yMax = LittleWord(&header[10]);
  const uint16_t width = static_cast<uint16_t>(xMax - xMin + 1);
  const uint16_t height = static_cast<uint16_t>(yMax - yMin + 1);
  const uint16_t rowLength = static_cast<uint16_t>(header[65] * LittleWord(&header[66]));

  if (pcx.sink.BeginImage != nullptr && !pcx.sink.BeginImage(width, height, pcx.palette)) {
    return false;
  }
  if (yMin > yMax) return true;

  // The row never hands on more than was decoded for it.
  const uint16_t count = std::min(width, rowLength);
  PcxReader reader(file.handle());
  // A row and its longest spill: in the frame's buffer, or for rows longer
  // than that (pictures up to 65535 pixels wide) in one of their own size.
  std::array<uint8_t, kPcxRowBufferSize> frameRow{};
  std::vector<uint8_t> wideRow;
  uint8_t* row = frameRow.data();
  if (rowLength > kPcxLongestRow) {
    wideRow.assign(std::size_t{rowLength} + kPcxLongestRun - 1, 0);
    row = wideRow.data();
  }
  std::size_t filled = 0;
  uint8_t lastRunValue = 0;
  bool zeroRow = false;  // the row already holds rowLength zeros
  for (uint32_t y = yMin; y <= yMax; ++y) {
    if (filled == 0 && reader.Exhausted()) {
      // Only zeros are left, each a literal: this row and every one after
      // it is all zeros, so a picture whose header announces far more rows
      // than the file holds costs its rows' hand-over, not their decoding.
      if (!zeroRow) std::fill_n(row, rowLength, 0);
      zeroRow = true;
      if (pcx.sink.PutScanLine != nullptr) {
        pcx.sink.PutScanLine(row, static_cast<uint16_t>(y - yMin), count);
      }
      continue;
    }
    zeroRow = false;
    std::fill_n(row, filled, lastRunValue);
    filled = reader.ExpandRow(row, filled, rowLength, lastRunValue);
    if (reader.TakeReadError()) return false;
    filled -= rowLength;
    if (pcx.sink.PutScanLine != nullptr) {
      pcx.sink.PutScanLine(row, static_cast<uint16_t>(y - yMin), count);
    }
  }
  return true;
}

}  // namespace zirconia
