// GIF image data: the variable-length-code LZW decoder and the row
// assembly with its four interlace passes.
//
// Codes are packed least significant bit first across the data sub-blocks;
// a bit buffer takes bytes from the current sub-block exactly when a code
// needs them, so the data "ends" (status 3) at the same code as it would
// reading byte by byte. A string that fits in the rest of the row is
// unwound from the code table backwards straight into the row; one that
// runs past the row's end goes by way of the stack, filled from its top
// down so that it ends in picture order.
#include <algorithm>
#include <array>
#include <cstring>

#include "images/gif_decoder.h"
#include "images/image_file.h"

namespace zirconia {

namespace {

constexpr uint16_t kTableSize = 4096;
constexpr uint16_t kMaxCodeWidth = 12;

constexpr std::array<uint16_t, 16> kMask = [] {
  std::array<uint16_t, 16> mask{};
  for (int n = 0; n < 16; ++n) mask[n] = static_cast<uint16_t>((1u << n) - 1);
  return mask;
}();

// Interlace passes; the fifth entry is where the rows rest after the fourth.
constexpr std::array<int16_t, 5> kInterlaceStep = {8, 8, 4, 2, 0};
constexpr std::array<int16_t, 5> kInterlaceStart = {0, 4, 2, 1, 0};
constexpr int kLastPass = 4;

// The image data's sub-blocks, one read of the length byte and one of the
// contents each.
class SubBlocks {
 public:
  explicit SubBlocks(uint16_t file) : file_(file) {}

  // The next data byte; false once the data has ended.
  bool Next(uint8_t& value) {
    if (pos_ >= count_ && !ReadNext()) return false;
    value = block_[pos_++];
    return true;
  }

 private:
  bool ReadNext() {
    uint8_t length = 0;
    if (ReadCounted(file_, &length, 1) != 1 || length == 0) return false;
    if (ReadCounted(file_, block_.data(), length) < length) return false;
    count_ = length;
    pos_ = 0;
    return true;
  }

  uint16_t file_;
  std::array<uint8_t, 256> block_{};
  uint16_t pos_ = 0;
  uint16_t count_ = 0;
};

// Collects pixels into Line and hands each completed row to the sink.
class RowAssembler {
 public:
  RowAssembler(uint8_t* line, const GifImageInfo& info)
      : line_(line),
        width_(info.Width),
        height_(static_cast<int16_t>(info.Height)),
        interlaced_(info.Flags & kGifInterlaced) {}

  // Room left in the row being assembled, and where it begins; a string
  // that fits is written there straight from the code table.
  std::size_t Room() const { return width_ - x_; }
  uint8_t* Cursor() const { return line_ + x_; }
  void Advance(std::size_t count) {
    x_ = static_cast<uint16_t>(x_ + count);
    if (x_ == width_) EndRow();
  }

  // Appends `count` pixels, in picture order.
  void Put(const uint8_t* pixels, std::size_t count) {
    if (width_ == 0) return;  // no row to put them in
    while (count > 0) {
      std::size_t room = width_ - x_;
      std::size_t take = std::min(count, room);
      uint8_t* to = line_ + x_;
      // Most strings are a few bytes long: a plain loop beats a library copy.
      for (std::size_t i = 0; i < take; ++i) to[i] = pixels[i];
      x_ = static_cast<uint16_t>(x_ + take);
      pixels += take;
      count -= take;
      if (x_ == width_) EndRow();
    }
  }

 private:
  void EndRow() {
    if (GifSink().PutScanLine != nullptr) GifSink().PutScanLine(line_, y_, width_);
    x_ = 0;
    if (!interlaced_) {
      y_ = static_cast<int16_t>(y_ + 1);
      return;
    }
    if (pass_ == kLastPass) return;  // row 0 over and over
    y_ = static_cast<int16_t>(y_ + kInterlaceStep[pass_]);
    if (y_ >= height_) {
      ++pass_;
      y_ = kInterlaceStart[pass_];
      while (pass_ < kLastPass && kInterlaceStart[pass_] >= height_) {
        ++pass_;
        y_ = kInterlaceStart[pass_];
      }
    }
  }

  uint8_t* line_;
  uint16_t width_;
  int16_t height_;
  bool interlaced_;
  uint16_t x_ = 0;
  int16_t y_ = 0;
  int pass_ = 0;
};

uint16_t LoadPrefix(const uint8_t* prefix, uint16_t code) {
  uint16_t value = 0;
  std::memcpy(&value, prefix + 2 * code, sizeof value);
  return value;
}

void StorePrefix(uint8_t* prefix, uint16_t code, uint16_t value) {
  std::memcpy(prefix + 2 * code, &value, sizeof value);
}

}  // namespace

GifStatus DecodeGifRaster(uint16_t file, uint16_t minCodeSize, GifImageInfo& info) {
  if (minCodeSize < 2 || minCodeSize > 8) return kGifBadCodeSize;

  const uint16_t clearCode = static_cast<uint16_t>(1u << minCodeSize);
  const uint16_t endCode = clearCode + 1;
  uint16_t nextCode = clearCode + 2;
  uint16_t codeWidth = minCodeSize + 1;
  uint16_t widthLimit = static_cast<uint16_t>(1u << codeWidth);
  int32_t oldCode = -1;
  int32_t firstByte = -1;

  HeapBlock stackBlock(kTableSize);
  HeapBlock suffixBlock(kTableSize);
  HeapBlock prefixBlock(2 * kTableSize);
  HeapBlock lineBlock(info.Width);
  uint8_t* stack = stackBlock.bytes();
  uint8_t* suffix = suffixBlock.bytes();
  uint8_t* prefix = prefixBlock.bytes();

  // String lengths by code, which let a string be written straight into
  // the row; literal codes are one byte long.
  std::array<uint16_t, kTableSize> lengths;
  lengths.fill(1);

  SubBlocks data(file);
  RowAssembler rows(lineBlock.bytes(), info);
  uint32_t bits = 0;
  uint16_t bitCount = 0;

  for (;;) {
    // Read a code of codeWidth bits.
    while (bitCount < codeWidth) {
      uint8_t byte = 0;
      if (!data.Next(byte)) return kGifDataEnded;
      bits |= uint32_t{byte} << bitCount;
      bitCount += 8;
    }
    uint16_t code = bits & kMask[codeWidth];
    bits >>= codeWidth;
    bitCount -= codeWidth;

    if (code == endCode) return kGifEndCodeReached;
    if (code > nextCode) return kGifCodeTooBig;
    if (code == clearCode) {
      nextCode = clearCode + 2;
      codeWidth = minCodeSize + 1;
      widthLimit = static_cast<uint16_t>(1u << codeWidth);
      firstByte = -1;
      oldCode = -1;
      continue;
    }

    const uint16_t inCode = code;
    uint16_t length = 1;
    if (code == nextCode) {
      if (oldCode == -1) return kGifNoPreviousCode;
      length = lengths[oldCode] + 1;
    } else if (code > clearCode) {
      length = lengths[code];
    }
    if (length <= rows.Room()) {
      // The usual case: unwind the string backwards into the row itself.
      uint8_t* out = rows.Cursor();
      std::size_t i = length - 1;
      if (code == nextCode) {
        out[i--] = static_cast<uint8_t>(firstByte);
        code = static_cast<uint16_t>(oldCode);
      }
      while (code >= clearCode && i > 0) {
        out[i--] = suffix[code];
        code = LoadPrefix(prefix, code);
      }
      firstByte = code & 0xFF;
      out[0] = static_cast<uint8_t>(firstByte);
      rows.Advance(length);
    } else {
      // The string runs past the end of the row (or there is no row): by
      // way of the stack, which fills downwards and so ends in picture order.
      uint16_t top = kTableSize;
      if (code == nextCode) {
        stack[--top] = static_cast<uint8_t>(firstByte);
        code = static_cast<uint16_t>(oldCode);
      }
      // Every table entry's prefix is a smaller code, so the chain ends and
      // fits the stack; the bound on top only guards that reasoning.
      while (code >= clearCode && top > 1) {
        stack[--top] = suffix[code];
        code = LoadPrefix(prefix, code);
      }
      firstByte = code & 0xFF;
      stack[--top] = static_cast<uint8_t>(firstByte);
      rows.Put(stack + top, kTableSize - top);
    }

    if (nextCode < kTableSize && oldCode != -1) {
      StorePrefix(prefix, nextCode, static_cast<uint16_t>(oldCode));
      suffix[nextCode] = static_cast<uint8_t>(firstByte);
      lengths[nextCode] = static_cast<uint16_t>(std::min<int>(lengths[oldCode] + 1, kTableSize));
      ++nextCode;
      if (nextCode >= widthLimit && codeWidth < kMaxCodeWidth) {
        ++codeWidth;
        widthLimit = static_cast<uint16_t>(1u << codeWidth);
      }
    }
    oldCode = inCode;
  }
}

}  // namespace zirconia
