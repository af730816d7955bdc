// PngStream; see png_stream.h.
#include "frontend/png_stream.h"

#include <png.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <cstring>

#include "frontend/png_errors.h"

namespace frontend {
namespace {}  // namespace

PngStream::~PngStream() {
  Drop();
}

void PngStream::Drop() {
  if (png_ != nullptr) {
    auto* png = static_cast<png_structp>(png_);
    auto* info = static_cast<png_infop>(info_);
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  }
  png_ = nullptr;
  info_ = nullptr;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool PngStream::Open(const std::string& path, int width, int height, int level, std::string& error,
                     const std::vector<uint32_t>* palette) {
  Drop();
  if (width <= 0 || height <= 0) {
    error = "no picture to write";
    return false;
  }
  // A new file in place of an old one: truncating a file that holds data
  // makes the file system flush it on close, which costs more than the
  // whole picture when a batch is run again over its own output.
  std::remove(path.c_str());
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError_, ThrowPngError, IgnorePngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  png_ = png;
  info_ = info;
  if (info == nullptr) {
    error = "out of memory";
    Drop();
    std::remove(path.c_str());
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    error = pngError_;
    Drop();
    std::remove(path.c_str());
    return false;
  }
  png_init_io(png, file_);
  // A tall piece is far beyond libpng's default guard of a million rows;
  // the format allows 2^31 - 1.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_compression_level(png, level);
  // Palette indices are not levels, so filtering them only hides their
  // runs. For RGB, the Sub filter alone packs text art nearly as well as
  // trying every filter, at a fraction of the time.
  if (palette != nullptr) {
    png_set_filter(png, 0, PNG_FILTER_NONE);
  } else {
    png_set_filter(png, 0, level <= 3 ? PNG_FILTER_SUB : PNG_ALL_FILTERS);
  }
  nibbles_ = palette != nullptr && palette->size() <= 16;
  if (palette != nullptr) {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 nibbles_ ? 4 : 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    for (uint32_t colour : *palette)
      colours.push_back(png_color{static_cast<png_byte>(colour >> 16),
                                  static_cast<png_byte>(colour >> 8),
                                  static_cast<png_byte>(colour)});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  } else {
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
  }
  png_write_info(png, info);
  width_ = width;
  packed_.assign(nibbles_ ? (static_cast<std::size_t>(width) + 1) / 2 : 0, 0);
  height_ = height;
  rows_ = 0;
  return true;
}

bool PngStream::WriteRow(const uint8_t* row, std::string& error) {
  if (png_ == nullptr || rows_ >= height_) {
    error = "row beyond the picture";
    return false;
  }
  auto* png = static_cast<png_structp>(png_);
  if (setjmp(png_jmpbuf(png))) {
    error = pngError_;
    Drop();
    return false;
  }
  if (nibbles_) {
    const std::size_t pairs = static_cast<std::size_t>(width_) / 2;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen pairs at a time: each 16-bit lane's two indices into one byte.
    const __m128i low = _mm_set1_epi16(0x000F);
    for (; i + 16 <= pairs; i += 16) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * i));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * i + 16));
      auto pack = [&](__m128i lanes) {
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(lanes, low), 4),
                            _mm_and_si128(_mm_srli_epi16(lanes, 8), low));
      };
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&packed_[i]),
                       _mm_packus_epi16(pack(first), pack(second)));
    }
#endif
    for (; i < pairs; ++i)
      packed_[i] = static_cast<uint8_t>(row[2 * i] << 4 | (row[2 * i + 1] & 0x0F));
    if (width_ % 2 != 0) packed_[pairs] = static_cast<uint8_t>(row[width_ - 1] << 4);
    png_write_row(png, packed_.data());
  } else {
    png_write_row(png, row);
  }
  ++rows_;
  return true;
}

bool PngStream::Finish(std::string& error) {
  if (png_ == nullptr || rows_ != height_) {
    if (error.empty()) error = "picture not complete";
    Drop();
    return false;
  }
  auto* png = static_cast<png_structp>(png_);
  if (setjmp(png_jmpbuf(png))) {
    error = pngError_;
    Drop();
    return false;
  }
  png_write_end(png, static_cast<png_infop>(info_));
  png_destroy_write_struct(&png, reinterpret_cast<png_infop*>(&info_));
  png_ = nullptr;
  info_ = nullptr;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) error = std::strerror(errno);
  return closed;
}

}  // namespace frontend
