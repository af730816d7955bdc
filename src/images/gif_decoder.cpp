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
void ConvertPalette(const GifImageInfo& info, DacPalette& palette) {
  const uint8_t* levels = info.RawTable.data();
  for (DeviceColour& colour : palette) {
    colour.red = levels[0] >> 2;
    colour.green = levels[1] >> 2;
    colour.blue = levels[2] >> 2;
    levels += 3;
  }
}

constexpr std::array<std::string_view, 9> kStatusTexts = {
    "the image ended with its end code",
    "not a GIF file, or one without an image",
    "the file ended inside its header, a colour table or between blocks",
    "the image data ended before the end code",
    "a code beyond the next free table entry",
    "a first code that needs a previous one",
    "the file cannot be opened",
    "a minimum code size outside 2 to 8",
    "the picture was refused",
};

}  // namespace

bool GifInput::Fill() {
  pos_ = 0;
  end_ = source_.ReadAt(position_, buffer_.data(), kBufferSize);
  position_ += end_;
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

std::string_view GifStatusText(GifStatus status) {
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusTexts.size() ? kStatusTexts[index] : "unknown status";
}

GifStatus DecodeGifFile(std::string_view fileName, PictureSink& sink, DacPalette& palette) {
  DosSource source(WithDefaultExtension(fileName, ".GIF"));
  if (!source.IsOpen()) return GifStatus::CannotOpen;
  return DecodeGif(source, sink, palette);
}

GifStatus DecodeGif(ByteSource& source, PictureSink& sink, DacPalette& palette,
                    GifLzwTables* scratch) {
  GifInput input(source);
  GifImageInfo info;
  uint8_t header[13] = {};
  if (input.Read(header, sizeof header) < sizeof header) return GifStatus::NotGif;
  if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F') return GifStatus::NotGif;
  info.Width = LittleWord(header + 6);
  info.Height = LittleWord(header + 8);
  info.ColourBits = (header[10] & 0x07) + 1;
  info.Background = header[11];
  if (header[10] & kColourTableFlag) {
    uint32_t bytes = 3u << info.ColourBits;
    if (input.Read(info.RawTable.data(), bytes) < bytes) return GifStatus::CutShort;
    ConvertPalette(info, palette);
  }

  // The block search: images, extensions and stray zero bytes, of which
  // there may be any number.
  uint8_t introducer = 0;
  if (!input.SkipZeros() || !input.Byte(introducer)) return GifStatus::CutShort;
  while (introducer != kImageIntroducer) {
    if (introducer == kExtensionIntroducer) {
      if (!SkipGifExtension(input)) return GifStatus::CutShort;
    } else {
      return GifStatus::NotGif;  // the trailer, or anything else: no image
    }
    if (!input.SkipZeros() || !input.Byte(introducer)) return GifStatus::CutShort;
  }

  uint8_t descriptor[9] = {};
  if (input.Read(descriptor, sizeof descriptor) < sizeof descriptor) return GifStatus::CutShort;
  info.Width = LittleWord(descriptor + 4);
  info.Height = LittleWord(descriptor + 6);
  uint8_t packed = descriptor[8];
  if (packed & kColourTableFlag) {
    uint32_t bytes = 3u << ((packed & 0x07) + 1);
    if (input.Read(info.RawTable.data(), bytes) < bytes) return GifStatus::CutShort;
    ConvertPalette(info, palette);
  }
  uint8_t minCodeSize = 0;
  if (!input.Byte(minCodeSize)) return GifStatus::NotGif;  // the file ends after the descriptor
  info.Flags = packed;
  PictureInfo picture{info.Width, info.Height, PixelFormat::Indexed, palette};
  if (!sink.Begin(picture)) return GifStatus::Refused;
  return DecodeGifRaster(input, minCodeSize, info, sink, scratch);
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
