// PCX decoding: header checks, the palette at the end of the file, and the
// rows, expanded by pcx_runs.cpp, handed to the sink.
#include "images/pcx_decoder.h"

#include <array>

#include "images/image_file.h"
#include "images/pcx_runs.h"

namespace zirconia {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr uint32_t kPaletteBlock = 769;  // the 0x0C marker and 768 bytes
constexpr uint8_t kPaletteMarker = 0x0C;

constexpr std::array<std::string_view, 5> kStatusTexts = {
    "read to its last row",
    "the file cannot be opened",
    "not an 8-bit run-length encoded PCX file of version 5",
    "no 256-colour palette at the end of the file",
    "the picture was refused",
};

// The header tests and the palette (8-bit levels).
PcxStatus ReadHeaderAndPalette(ByteSource& source, std::array<uint8_t, kHeaderSize>& header,
                               DacPalette& palette) {
  if (source.ReadAt(0, header.data(), kHeaderSize) < kHeaderSize) return PcxStatus::NotPcx;
  if (header[0] != 0x0A || header[2] != 1 || header[3] != 8 || header[1] != 5)
    return PcxStatus::NotPcx;
  const uint32_t size = source.Size();
  std::array<uint8_t, kPaletteBlock> block{};
  if (size < kPaletteBlock ||
      source.ReadAt(size - kPaletteBlock, block.data(), kPaletteBlock) < kPaletteBlock ||
      block[0] != kPaletteMarker)
    return PcxStatus::NoPalette;
  const uint8_t* levels = block.data() + 1;
  for (DeviceColour& colour : palette) {
    colour = DeviceColour{levels[0], levels[1], levels[2]};
    levels += 3;
  }
  return PcxStatus::Ok;
}

}  // namespace

std::string_view PcxStatusText(PcxStatus status) {
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusTexts.size() ? kStatusTexts[index] : "unknown status";
}

PcxStatus DecodePcxFile(std::string_view fileName, PictureSink& sink) {
  DosSource source(fileName);
  if (!source.IsOpen()) return PcxStatus::CannotOpen;
  return DecodePcx(source, sink);
}

PcxStatus DecodePcx(ByteSource& source, PictureSink& sink) {
  std::array<uint8_t, kHeaderSize> header{};
  PictureInfo picture;
  picture.paletteBits = 8;
  if (const PcxStatus status = ReadHeaderAndPalette(source, header, picture.palette);
      status != PcxStatus::Ok)
    return status;

  const uint16_t xMin = LittleWord(&header[4]), yMin = LittleWord(&header[6]);
  const uint16_t xMax = LittleWord(&header[8]), yMax = LittleWord(&header[10]);
  const uint16_t width = static_cast<uint16_t>(xMax - xMin + 1);
  const uint16_t height = static_cast<uint16_t>(yMax - yMin + 1);
  const uint16_t rowLength = static_cast<uint16_t>(header[65] * LittleWord(&header[66]));

  picture.width = width;
  picture.height = height;
  if (!sink.Begin(picture)) return PcxStatus::Refused;
  if (yMin > yMax) return PcxStatus::Ok;

  ExpandPcxRows(source, kHeaderSize, yMin, yMax, width, rowLength, sink);
  return PcxStatus::Ok;
}

}  // namespace zirconia
