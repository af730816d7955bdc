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
#include <vector>

#include "images/image_file.h"
#include "images/picture_limits.h"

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

constexpr std::array<std::string_view, 6> kStatusTexts = {
    "every row handed on",
    "the file cannot be opened",
    "a row longer than a heap block holds",
    "the picture was refused",
    "the picture is larger than a picture may be",
    "the file ends before its last row",
};

uint32_t Little32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// 24 or 32 bits a pixel with blue, green, red in the first three bytes.
bool IsDirectBmp(const std::array<uint8_t, kHeaderSize>& header) {
  const uint32_t infoSize = Little32(&header[14]);
  const uint16_t bits = LittleWord(&header[28]);
  const uint32_t compression = Little32(&header[30]);
  constexpr uint32_t kRgb = 0, kBitFields = 3;
  if (infoSize < 40 || (bits != 24 && bits != 32)) return false;
  return compression == kRgb || (compression == kBitFields && bits == 32);
}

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

namespace {

// A direct-colour bitmap: rows from the pixel offset, each taken to RGB. A
// negative height stores the top row first. A short file ends the picture
// with the rows it had, and says so.
BmpStatus DecodeDirectBmp(ByteSource& source, const std::array<uint8_t, kHeaderSize>& header,
                          PictureSink& sink) {
  const uint32_t width = Little32(&header[18]);
  const auto signedHeight = static_cast<int32_t>(Little32(&header[22]));
  const bool topDown = signedHeight < 0;
  const uint32_t height =
      topDown ? 0u - static_cast<uint32_t>(signedHeight) : static_cast<uint32_t>(signedHeight);
  if (!PictureSizeAllowed(width, height)) return BmpStatus::TooLarge;
  const uint32_t pixelBytes = LittleWord(&header[28]) / 8;
  const uint32_t rowBytes = (width * pixelBytes + 3) & ~uint32_t{3};
  PictureInfo picture;
  picture.width = static_cast<uint16_t>(width);
  picture.height = static_cast<uint16_t>(height);
  picture.format = PixelFormat::Rgb;
  if (!sink.Begin(picture)) return BmpStatus::Refused;
  std::vector<uint8_t> row(rowBytes);
  std::vector<uint8_t> rgb(std::size_t{width} * 3);
  uint32_t position = Little32(&header[10]);
  for (uint32_t i = 0; i < height; ++i, position += rowBytes) {
    if (source.ReadAt(position, row.data(), rowBytes) != rowBytes) return BmpStatus::CutShort;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* from = row.data() + std::size_t{x} * pixelBytes;
      uint8_t* to = rgb.data() + std::size_t{x} * 3;
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
    const uint32_t y = topDown ? i : height - 1 - i;
    sink.PutRow(static_cast<uint16_t>(y), rgb.data(), static_cast<uint16_t>(width));
  }
  return BmpStatus::Ok;
}

}  // namespace

BmpStatus DecodeBmp(ByteSource& source, PictureSink& sink) {
  BmpReader reader(source);
  PictureInfo picture;
  std::array<uint8_t, kHeaderSize> header{};
  reader.Read(header.data(), kHeaderSize);
  if (IsDirectBmp(header)) return DecodeDirectBmp(source, header, sink);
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
