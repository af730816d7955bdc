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

constexpr std::size_t kHeaderSize = 54;
constexpr std::size_t kPaletteEntries = 256;

// The file read front to back; a read may deliver less than asked, or
// nothing.
class BmpReader {
 public:
  explicit BmpReader(ByteSource& source) : source_(source) {}
  void Read(uint8_t* buffer, uint32_t count) {
    position_ += source_.ReadAt(position_, buffer, count);
  }

 private:
  ByteSource& source_;
  uint32_t position_ = 0;
};

constexpr std::array<std::string_view, 4> kStatusTexts = {
    "every row handed on",
    "the file cannot be opened",
    "a row longer than a heap block holds",
    "the picture was refused",
};

}  // namespace

std::string_view BmpStatusText(BmpStatus status) {
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusTexts.size() ? kStatusTexts[index] : "unknown status";
}

uint32_t BmpRowBytes(uint16_t width) {
  return (uint32_t{width} + 3) & ~uint32_t{3};
}

BmpStatus DecodeBmpFile(std::string_view fileName, PictureSink& sink) {
  DosSource source(WithDefaultExtension(fileName, ".BMP"));
  if (!source.IsOpen()) return BmpStatus::CannotOpen;
  return DecodeBmp(source, sink);
}

BmpStatus DecodeBmp(ByteSource& source, PictureSink& sink) {
  BmpReader reader(source);
  PictureInfo picture;
  std::array<uint8_t, kHeaderSize> header{};
  reader.Read(header.data(), kHeaderSize);
  std::array<uint8_t, 4> entry{};  // blue, green, red, reserved
  for (std::size_t i = 0; i < kPaletteEntries; ++i) {
    reader.Read(entry.data(), entry.size());
    picture.palette[i] =
        DeviceColour{static_cast<uint8_t>(entry[2] >> 2), static_cast<uint8_t>(entry[1] >> 2),
                     static_cast<uint8_t>(entry[0] >> 2)};
  }

  // Sizes are the low 16 bits of their fields, unsigned: pictures up to
  // 65535 pixels each way. A row longer than a heap block (a width above
  // 65520) is refused.
  const uint32_t rowBytes = BmpRowBytes(LittleWord(&header[18]));
  if (rowBytes > kLargestHeapBlock) return BmpStatus::RowTooLong;
  platform::HeapBlock row(rowBytes);
  if (rowBytes > 0) std::memset(row.bytes(), 0, rowBytes);

  // A negative height field (rows stored top row first) draws no rows.
  const uint16_t height = LittleWord(&header[22]);
  const bool topDown = (header[25] & 0x80) != 0;
  picture.width = static_cast<uint16_t>(rowBytes);
  picture.height = height;
  if (!sink.Begin(picture)) return BmpStatus::Refused;
  if (rowBytes == 0 || topDown) return BmpStatus::Ok;
  for (int32_t y = int32_t{height} - 1; y >= 0; --y) {
    reader.Read(row.bytes(), rowBytes);
    sink.PutRow(static_cast<uint16_t>(y), row.bytes(), static_cast<uint16_t>(rowBytes));
  }
  return BmpStatus::Ok;
}

}  // namespace zirconia
