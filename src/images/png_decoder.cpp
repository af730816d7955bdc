// PNG decoding; see png_decoder.h.
//
// The library reports errors by a long jump back to the setjmp of the call
// that failed. Each library call therefore runs in a small function of its
// own that holds no object with a destructor, and the buffers live in the
// caller; our error and warning handlers write nothing anywhere.
#include "images/png_decoder.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <vector>

#include "images/direct_rows.h"
#include "images/image_file.h"
#include "images/picture_limits.h"

namespace zirconia {
namespace {

constexpr std::size_t kSignatureBytes = 8;

constexpr std::array<std::string_view, 6> kStatusTexts = {
    "decoded to its last row",
    "the file cannot be opened",
    "not a PNG file",
    "the file ends early or its data is damaged",
    "the picture is larger than a picture may be",
    "the picture was refused",
};

struct PngInput {
  ByteSource* source = nullptr;
  uint32_t position = 0;
};

void ReadBytes(png_structp png, png_bytep data, std::size_t length) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  const uint32_t wanted = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
  const uint32_t got = input->source->ReadAt(input->position, data, wanted);
  input->position += got;
  if (got < length) png_error(png, "the file ends early");
}

[[noreturn]] void OnError(png_structp png, png_const_charp /*message*/) {
  png_longjmp(png, 1);
}
void OnWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// What the header says, with the transforms chosen for it.
struct PngLayout {
  bool tooLarge = false;
  bool alpha = false;  // rows come as RGBA, composed here
  int passes = 1;
  std::size_t rowBytes = 0;
  PictureInfo picture;
};

// 8-bit level `value` seen through `alpha` over black, rounded.
uint8_t OverBlack(uint32_t value, uint32_t alpha) {
  return static_cast<uint8_t>((value * alpha + 127) / 255);
}

void ChooseTransforms(png_structp png, png_infop info, PixelFormat direct, PngLayout& layout) {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  if (!PictureSizeAllowed(width, height)) {
    layout.tooLarge = true;
    return;
  }
  layout.picture.width = static_cast<uint16_t>(width);
  layout.picture.height = static_cast<uint16_t>(height);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
    layout.picture.format = PixelFormat::Indexed;
    layout.picture.paletteBits = 8;
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &entries, &count) == 0) count = 0;
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) == 0) alphaCount = 0;
    for (int i = 0; i < count && i < 256; ++i) {
      const uint32_t alpha = i < alphaCount ? alphas[i] : 255;
      layout.picture.palette[static_cast<std::size_t>(i)] =
          DeviceColour{OverBlack(entries[i].red, alpha), OverBlack(entries[i].green, alpha),
                       OverBlack(entries[i].blue, alpha)};
    }
  } else {
    layout.picture.format = direct;
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
      png_set_gray_to_rgb(png);
    // Opaque pictures come in the sink's layout; with alpha as RGBA, which
    // the composition on black puts into that layout.
    const bool opaque = !transparency && (colour & PNG_COLOR_MASK_ALPHA) == 0;
    if (opaque && direct == PixelFormat::Bgrx) {
      png_set_bgr(png);
      png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
  }
  layout.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout.rowBytes = png_get_rowbytes(png, info);
  layout.alpha = layout.picture.format != PixelFormat::Indexed &&
                 png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA;
}

// Each of these holds one library call under its own setjmp.
bool ReadHeader(png_structp png, png_infop info, PixelFormat direct, PngLayout& layout) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_info(png, info);
  ChooseTransforms(png, info, direct, layout);
  return true;
}

bool ReadRow(png_structp png, uint8_t* row) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_image(png, rows);
  return true;
}

// A decoded row as the sink takes it: RGBA composed on black into the
// picture's format first, other rows as they are.
const uint8_t* Composed(const PngLayout& layout, const uint8_t* row, std::vector<uint8_t>& out) {
  if (!layout.alpha) return row;
  const bool bgrx = layout.picture.format == PixelFormat::Bgrx;
  const uint32_t step = bgrx ? 4 : 3;
  uint8_t* to = out.data();
  for (uint32_t x = 0; x < layout.picture.width; ++x, row += 4, to += step) {
    const uint8_t red = OverBlack(row[0], row[3]), green = OverBlack(row[1], row[3]),
                  blue = OverBlack(row[2], row[3]);
    if (bgrx) {
      to[0] = blue;
      to[1] = green;
      to[2] = red;
      to[3] = 0xFF;  // as the JPEG library fills it
    } else {
      to[0] = red;
      to[1] = green;
      to[2] = blue;
    }
  }
  return out.data();
}

PngStatus DecodeRows(png_structp png, png_infop info, PictureSink& sink) {
  PngLayout layout;
  if (!ReadHeader(png, info, DirectFormatFor(sink), layout)) return PngStatus::Damaged;
  if (layout.tooLarge) return PngStatus::TooLarge;
  const uint16_t height = layout.picture.height;
  std::vector<uint8_t> composed(
      layout.alpha ? std::size_t{layout.picture.width} * BytesPerPixel(layout.picture.format) : 0);
  if (layout.passes == 1) {
    const RowsEnd end = HandOnRows(
        sink, layout.picture, layout.rowBytes, [&](uint32_t /*y*/, uint8_t* row) -> const uint8_t* {
          return ReadRow(png, row) ? Composed(layout, row, composed) : nullptr;
        });
    if (end == RowsEnd::Refused) return PngStatus::Refused;
    return end == RowsEnd::AllRows ? PngStatus::Ok : PngStatus::Damaged;
  }
  // An interlaced picture: its passes fill in pixels of rows the earlier
  // passes began, so the library reads it whole, at the first row, and it
  // is handed on after.
  std::vector<uint8_t> image;
  std::vector<png_bytep> rows;
  bool whole = true;
  const RowsEnd end =
      HandOnRows(sink, layout.picture, 0, [&](uint32_t y, uint8_t* /*unused*/) -> const uint8_t* {
        if (y == 0) {
          image.resize(layout.rowBytes * height);
          rows.resize(height);
          for (uint32_t i = 0; i < height; ++i) rows[i] = image.data() + layout.rowBytes * i;
          whole = ReadImage(png, rows.data());
        }
        return Composed(layout, rows[y], composed);
      });
  if (end == RowsEnd::Refused) return PngStatus::Refused;
  return whole ? PngStatus::Ok : PngStatus::Damaged;
}

}  // namespace

std::string_view PngStatusText(PngStatus status) {
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusTexts.size() ? kStatusTexts[index] : "unknown status";
}

PngStatus DecodePngFile(std::string_view fileName, PictureSink& sink) {
  DosSource source(WithDefaultExtension(fileName, ".PNG"));
  if (!source.IsOpen()) return PngStatus::CannotOpen;
  return DecodePng(source, sink);
}

PngStatus DecodePng(ByteSource& source, PictureSink& sink) {
  std::array<uint8_t, kSignatureBytes> signature{};
  if (source.ReadAt(0, signature.data(), kSignatureBytes) != kSignatureBytes ||
      png_sig_cmp(signature.data(), 0, kSignatureBytes) != 0)
    return PngStatus::NotPng;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (png == nullptr) return PngStatus::Damaged;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return PngStatus::Damaged;
  }
  PngInput input{&source, 0};
  png_set_read_fn(png, &input, ReadBytes);
  // Pictures are limited here, not by the library's own default limits.
  png_set_user_limits(png, UINT16_MAX, UINT16_MAX);
  const PngStatus status = DecodeRows(png, info, sink);
  png_destroy_read_struct(&png, &info, nullptr);
  return status;
}

}  // namespace zirconia
