// GIF file structure: header, logical screen, colour tables, the block
// search with its extensions, and the image descriptor. The LZW data itself
// is decoded by gif_lzw.cpp.
//
// Everything is read through GifInput's buffer; the end of the file is
// caught by counting what each read delivers, in the units of the format
// (13 bytes of header, a colour table, 9 bytes of descriptor).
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

// Sub-blocks up to and including the zero-length terminator.
bool SkipSubBlocks(GifInput& input) {
  uint8_t length = 0;
  if (!input.Byte(length)) return false;
  while (length != 0) {
    if (!input.Skip(length) || !input.Byte(length)) return false;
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

bool GifInput::Fill() {
  pos_ = 0;
  end_ = ReadCounted(file_, buffer_.data(), kBufferSize);
  return end_ > 0;
}

bool GifInput::SkipZeros() {
  for (;;) {
    // Eight bytes a step while they are all zero, then byte by byte.
    while (end_ - pos_ >= 8) {
      uint64_t word = 0;
      std::memcpy(&word, buffer_.data() + pos_, sizeof word);
      if (word != 0) break;
      pos_ += 8;
    }
    while (pos_ < end_) {
      if (buffer_[pos_] != 0) return true;
      ++pos_;
    }
    if (!Fill()) return false;
  }
}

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
  platform::DosFile file;
  if (!file.Open(WithDefaultExtension(fileName, ".GIF"))) return kGifCannotOpen;
  return ReadGifStream(file.handle());
}

GifStatus ReadGifStream(uint16_t file) {
  GifInput input(file);
  GifImageInfo info;
  uint8_t header[13] = {};
  if (input.Read(header, sizeof header) < sizeof header) return kGifNotGif;
  if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F') return kGifNotGif;
  info.Width = LittleWord(header + 6);
  info.Height = LittleWord(header + 8);
  info.ColourBits = (header[10] & 0x07) + 1;
  info.Background = header[11];
  if (header[10] & kColourTableFlag) {
    uint32_t bytes = 3u << info.ColourBits;
    if (input.Read(info.RawTable.data(), bytes) < bytes) return kGifCutShort;
    ConvertPalette(info);
  }

  // The block search: images, extensions and stray zero bytes, of which
  // there may be any number.
  uint8_t introducer = 0;
  if (!input.SkipZeros() || !input.Byte(introducer)) return kGifCutShort;
  while (introducer != kImageIntroducer) {
    if (introducer == kExtensionIntroducer) {
      if (!SkipGifExtension(input)) return kGifCutShort;
    } else {
      return kGifNotGif;  // the trailer, or anything else: no image
    }
    if (!input.SkipZeros() || !input.Byte(introducer)) return kGifCutShort;
  }

  uint8_t descriptor[9] = {};
  if (input.Read(descriptor, sizeof descriptor) < sizeof descriptor) return kGifCutShort;
  info.Width = LittleWord(descriptor + 4);
  info.Height = LittleWord(descriptor + 6);
  uint8_t packed = descriptor[8];
  if (packed & kColourTableFlag) {
    uint32_t bytes = 3u << ((packed & 0x07) + 1);
    if (input.Read(info.RawTable.data(), bytes) < bytes) return kGifCutShort;
    ConvertPalette(info);
  }
  uint8_t minCodeSize = 0;
  if (!input.Byte(minCodeSize)) return kGifNotGif;  // the file ends after the descriptor
  info.Flags = packed;
  if (gif.sink.BeginImage != nullptr) gif.sink.BeginImage(info.Width, info.Height, gif.palette);
  return DecodeGifRaster(input, minCodeSize, info);
}

bool SkipGifExtension(GifInput& input) {
  uint8_t label = 0;
  if (!input.Byte(label)) return false;
  switch (label) {
    case kPlainTextLabel:
      return input.Skip(13) && SkipSubBlocks(input);
    case kGraphicControlLabel:
      return input.Skip(6);
    case kCommentLabel:
      return SkipSubBlocks(input);
    case kApplicationLabel:
      return input.Skip(12) && SkipSubBlocks(input);
    default: {
      uint8_t length = 0;
      return input.Byte(length) && input.Skip(length);
    }
  }
}

}  // namespace zirconia
