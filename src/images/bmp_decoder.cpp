// BMP decoding: the header's width and height, the 256-entry palette taken
// to 6-bit levels, and RowBytes-sized rows handed on bottom row first,
// padding included.
//
// Reads are not counted: a read at the end of the file leaves its buffer
// as it was. The header and the row buffer start cleared, so a short file
// shows zeros (a header cut short reads as width and height 0) or repeats
// the last row it had, never stray memory.
#include "images/bmp_decoder.h"

#include <array>
#include <cstring>

#include "images/image_file.h"

namespace zirconia {

namespace {

struct BmpModule {
  ImageSink sink;
  DacPalette palette{};
};
BmpModule bmp;

constexpr std::size_t kHeaderSize = 54;
constexpr std::size_t kPaletteEntries = 256;

// A read that may deliver less than asked, or nothing.
void ReadUncounted(uint16_t file, void* buffer, uint32_t count) {
  uint32_t arrived = 0;
  platform::ReadFile(file, buffer, count, arrived);
}

}  // namespace

ImageSink& BmpSink() {
  return bmp.sink;
}
DacPalette& BmpPalette() {
  return bmp.palette;
}

void InitBmpModule() {
  bmp = BmpModule{};
}

uint32_t BmpRowBytes(uint16_t width) {
  return (uint32_t{width} + 3) & ~uint32_t{3};
}

bool DecodeBmpFile(std::string_view fileName) {
  platform::DosFile file;
  if (!file.Open(WithDefaultExtension(fileName, ".BMP"))) return false;
  const uint16_t handle = file.handle();

  std::array<uint8_t, kHeaderSize> header{};
  ReadUncounted(handle, header.data(), kHeaderSize);
  std::array<uint8_t, 4> entry{};  // blue, green, red, reserved
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    ReadUncounted(handle, entry.data(), entry.size());
    bmp.palette[i] =
        DeviceColour{static_cast<uint8_t>(entry[2] >> 2), static_cast<uint8_t>(entry[1] >> 2),
                     static_cast<uint8_t>(entry[0] >> 2)};
  }

  // Sizes are the low 16 bits of their fields, unsigned: pictures up to
  // 65535 pixels each way. A row longer than a heap block (a width above
  // 65520) is refused.
  const uint32_t rowBytes = BmpRowBytes(LittleWord(&header[18]));
  if (rowBytes > kLargestHeapBlock) return false;
  platform::HeapBlock row(rowBytes);
  if (rowBytes > 0) std::memset(row.bytes(), 0, rowBytes);

  // A negative height field (rows stored top row first) draws no rows.
  const uint16_t height = LittleWord(&header[22]);
  const bool topDown = (header[25] & 0x80) != 0;
  if (bmp.sink.BeginImage != nullptr) {
    bmp.sink.BeginImage(static_cast<uint16_t>(rowBytes), height, bmp.palette);
  }
  if (rowBytes == 0 || topDown) return true;
  for (int32_t y = int32_t{height} - 1; y >= 0; --y) {
    ReadUncounted(handle, row.bytes(), rowBytes);
    if (bmp.sink.PutScanLine != nullptr) {
      bmp.sink.PutScanLine(row.bytes(), static_cast<uint16_t>(y), static_cast<uint16_t>(rowBytes));
    }
  }
  return true;
}

}  // namespace zirconia
