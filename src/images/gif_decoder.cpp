// GIF file structure: header, logical screen, colour tables, the block
// search with its extensions, and the image descriptor. The LZW data itself
// is decoded by gif_lzw.cpp.
//
// Reads go in the units of the format: 13 bytes of header, one read per
// colour table, 9 bytes of descriptor, and extension contents a byte at a
// time. The end of the file is caught by counting what each read delivers.
#include "images/gif_decoder.h"

#include "images/image_file.h"

namespace zirconia {

namespace {

struct GifModule {
  ImageSink sink;
  DacPalette palette{};
};
GifModule gif;

constexpr uint8_t kImageIntroducer = 0x2C;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kPlainTextLabel = 0x01;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kColourTableFlag = 0x80;

// One byte, or false at the end of the file.
bool ReadByte(uint16_t file, uint8_t& value) {
  return ReadCounted(file, &value, 1) == 1;
}

bool SkipBytes(uint16_t file, uint32_t count) {
  uint8_t ignored = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!ReadByte(file, ignored)) return false;
  }
  return true;
}

// Sub-blocks up to and including the zero-length terminator.
bool SkipSubBlocks(uint16_t file) {
  uint8_t length = 0;
  if (!ReadByte(file, length)) return false;
  while (length != 0) {
    if (!SkipBytes(file, length) || !ReadByte(file, length)) return false;
  }
  return true;
}

// Every palette entry from RawTable, 8-bit levels to 6-bit.
void ConvertPalette(const GifImageInfo& info) {
  for (std::size_t i = 0; i < gif.palette.size(); ++i) {
    gif.palette[i].red = info.RawTable[i * 3] >> 2;
    gif.palette[i].green = info.RawTable[i * 3 + 1] >> 2;
    gif.palette[i].blue = info.RawTable[i * 3 + 2] >> 2;
  }
}

}  // namespace

ImageSink& GifSink() {
  return gif.sink;
}
DacPalette& GifPalette() {
  return gif.palette;
}

void InitGifModule() {
  gif = GifModule{};
}

GifStatus DecodeGifFile(std::string_view fileName) {
  PictureFile file;
  if (!file.Open(WithDefaultExtension(fileName, ".GIF"))) return kGifCannotOpen;
  return ReadGifStream(file.handle());
}

GifStatus ReadGifStream(uint16_t file) {
  GifImageInfo info;
  uint8_t header[13] = {};
  if (ReadCounted(file, header, sizeof header) < sizeof header) return kGifNotGif;
  if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F') return kGifNotGif;
  info.Width = LittleWord(header + 6);
  info.Height = LittleWord(header + 8);
  info.ColourBits = (header[10] & 0x07) + 1;
  info.Background = header[11];
  if (header[10] & kColourTableFlag) {
    uint32_t bytes = 3u << info.ColourBits;
    if (ReadCounted(file, info.RawTable.data(), bytes) < bytes) return kGifCutShort;
    ConvertPalette(info);
  }

  // The block search: images, extensions and stray zero bytes.
  uint8_t introducer = 0;
  if (!ReadByte(file, introducer)) return kGifCutShort;
  while (introducer != kImageIntroducer) {
    if (introducer == kExtensionIntroducer) {
      if (!SkipGifExtension(file)) return kGifCutShort;
    } else if (introducer != 0x00) {
      return kGifNotGif;  // the trailer, or anything else: no image
    }
    if (!ReadByte(file, introducer)) return kGifCutShort;
  }

  uint8_t descriptor[9] = {};
  if (ReadCounted(file, descriptor, sizeof descriptor) < sizeof descriptor) return kGifCutShort;
  info.Width = LittleWord(descriptor + 4);
  info.Height = LittleWord(descriptor + 6);
  uint8_t packed = descriptor[8];
  if (packed & kColourTableFlag) {
    uint32_t bytes = 3u << ((packed & 0x07) + 1);
    if (ReadCounted(file, info.RawTable.data(), bytes) < bytes) return kGifCutShort;
    ConvertPalette(info);
  }
  uint8_t minCodeSize = 0;
  if (!ReadByte(file, minCodeSize)) return kGifNotGif;  // the file ends after the descriptor
  info.Flags = packed;
  if (gif.sink.BeginImage != nullptr) gif.sink.BeginImage(info.Width, info.Height, gif.palette);
  return DecodeGifRaster(file, minCodeSize, info);
}

bool SkipGifExtension(uint16_t file) {
  uint8_t label = 0;
  if (!ReadByte(file, label)) return false;
  switch (label) {
    case kPlainTextLabel:
      return SkipBytes(file, 13) && SkipSubBlocks(file);
    case kGraphicControlLabel:
      return SkipBytes(file, 6);
    case kCommentLabel:
      return SkipSubBlocks(file);
    case kApplicationLabel:
      return SkipBytes(file, 12) && SkipSubBlocks(file);
    default: {
      uint8_t length = 0;
      return ReadByte(file, length) && SkipBytes(file, length);
    }
  }
}

}  // namespace zirconia
