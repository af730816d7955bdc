// GIF image data: the variable-length-code LZW decoder and the row
// assembly with its four interlace passes.
//
// Each code's table entry keeps its string's length, first byte and its
// last chunk: the bytes after the largest multiple of 8 below its length,
// stored at their place in an 8-byte group, with the code of the string
// that precedes that chunk. A string is therefore written from its end
// backwards 8 bytes a step, each step one 8-byte store, straight into the
// row when it fits there (the row buffer has 8 spare bytes for the last
// store's overshoot) and by way of a scratch buffer when it runs past the
// row's end.
//
// The data sub-blocks are gathered into one run of bytes, from which codes
// are taken least significant bit first through a 64-bit bit buffer filled
// several bytes at a time. The data "ends" (status 3) at the same code as it
// would reading byte by byte: when a code needs bits that no byte supplies.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "images/gif_decoder.h"
#include "images/image_file.h"

namespace zirconia {

namespace {

constexpr uint32_t kTableSize = 4096;
constexpr uint32_t kMaxCodeWidth = 12;
constexpr uint32_t kChunk = 8;
constexpr uint32_t kLongestString = kTableSize;

// Interlace passes; the fifth entry is where the rows rest after the fourth.
constexpr std::array<uint8_t, 5> kInterlaceStep = {8, 8, 4, 2, 0};
constexpr std::array<uint8_t, 5> kInterlaceStart = {0, 4, 2, 1, 0};
constexpr int kLastPass = 4;

struct CodeEntry {
  uint8_t chunk[kChunk];  // the string's last (last % 8) + 1 bytes, from byte 0
  uint16_t prefix;        // the code of the string before that chunk
  uint16_t last;          // the string's length - 1
  uint8_t first;          // the string's first byte
};

// The code table and the scratch string, of one decode.
struct LzwTables {
  std::array<CodeEntry, kTableSize> codes;
  std::array<uint8_t, kLongestString + kChunk> scratch;
};

// Writes the string of `code` to `to`; up to 7 bytes after its end are
// overwritten too.
inline void WriteString(uint8_t* to, const CodeEntry* codes, uint32_t code) {
  const CodeEntry* entry = &codes[code];
  uint8_t* at = to + (entry->last & ~(kChunk - 1));
  std::memcpy(at, entry->chunk, kChunk);
  while (at != to) {
    entry = &codes[entry->prefix];
    at -= kChunk;
    std::memcpy(at, entry->chunk, kChunk);
  }
}

// Entry `code`: the string of `previous` followed by `byte`.
inline void AddEntry(CodeEntry* codes, uint32_t code, uint32_t previous, uint8_t byte) {
  const CodeEntry& old = codes[previous];
  CodeEntry& entry = codes[code];
  const uint32_t used = (old.last & (kChunk - 1)) + 1;  // bytes in old's last chunk
  if (used == kChunk) {
    entry.prefix = static_cast<uint16_t>(previous);
    entry.chunk[0] = byte;
  } else {
    entry.prefix = old.prefix;
    std::memcpy(entry.chunk, old.chunk, kChunk);
    entry.chunk[used] = byte;
  }
  entry.last = static_cast<uint16_t>(old.last + 1);
  entry.first = old.first;
}

// The image data's sub-blocks gathered into one buffer, and the bit buffer
// that codes are taken from.
class CodeReader {
 public:
  explicit CodeReader(GifInput& input) : input_(input) {}

  // Whether `width` bits are at hand; false once the data has ended first.
  bool Need(uint32_t width) { return count_ >= width || Refill(width); }

  uint32_t Take(uint32_t width) {
    uint32_t code = static_cast<uint32_t>(bits_) & ((1u << width) - 1);
    bits_ >>= width;
    count_ -= width;
    return code;
  }

 private:
  bool Refill(uint32_t width) {
    for (;;) {
      if (end_ - pos_ >= 8) {
        // The bits above count_ after this are those of the bytes not yet
        // taken, so a later load ORs the same values over them.
        uint64_t word = 0;
        std::memcpy(&word, data_.data() + pos_, sizeof word);
        bits_ |= word << count_;
        const uint32_t bytes = (63 - count_) >> 3;
        pos_ += bytes;
        count_ += bytes * 8;
        return true;
      }
      while (pos_ < end_) {
        bits_ |= uint64_t{data_[pos_++]} << count_;
        count_ += 8;
        if (count_ >= width) return true;
      }
      if (!Gather()) return false;
    }
  }

  // Moves what is left to the front and appends whole sub-blocks while
  // there is room; false when no byte was added.
  bool Gather() {
    if (ended_) return false;
    const uint32_t left = end_ - pos_;
    std::memmove(data_.data(), data_.data() + pos_, left);
    pos_ = 0;
    end_ = left;
    while (!ended_ && kBufferSize - end_ >= 255) {
      uint8_t length = 0;
      if (!input_.Byte(length) || length == 0 ||
          input_.Read(data_.data() + end_, length) < length) {
        ended_ = true;  // a short sub-block gives none of its bytes
        break;
      }
      end_ += length;
    }
    return end_ > left;
  }

  static constexpr uint32_t kBufferSize = 16384;
  GifInput& input_;
  uint64_t bits_ = 0;
  uint32_t count_ = 0;
  uint32_t pos_ = 0;
  uint32_t end_ = 0;
  bool ended_ = false;
  std::array<uint8_t, kBufferSize> data_;
};

// Where completed rows go: the row number, with the interlace passes, and
// the hand-over to the sink.
class RowOrder {
 public:
  RowOrder(const GifImageInfo& info, PictureSink& sink)
      : sink_(sink), height_(info.Height), interlaced_(info.Flags & kGifInterlaced) {}

  void EndRow(const uint8_t* line, uint16_t width) {
    sink_.PutRow(static_cast<uint16_t>(y_), line, width);
    if (!interlaced_) {
      ++y_;
      return;
    }
    if (pass_ == kLastPass) return;  // row 0 over and over
    y_ += kInterlaceStep[pass_];
    if (y_ >= height_) {
      ++pass_;
      y_ = kInterlaceStart[pass_];
      while (pass_ < kLastPass && kInterlaceStart[pass_] >= height_) {
        ++pass_;
        y_ = kInterlaceStart[pass_];
      }
    }
  }

 private:
  PictureSink& sink_;
  uint32_t height_;
  bool interlaced_;
  uint32_t y_ = 0;
  int pass_ = 0;
};

}  // namespace

GifStatus DecodeGifRaster(GifInput& input, uint16_t minCodeSize, const GifImageInfo& info,
                          PictureSink& sink) {
  if (minCodeSize < 2 || minCodeSize > 8) return GifStatus::BadCodeSize;

  const uint32_t clearCode = 1u << minCodeSize;
  const uint32_t endCode = clearCode + 1;
  uint32_t nextCode = clearCode + 2;
  uint32_t codeWidth = minCodeSize + 1;
  uint32_t widthLimit = 1u << codeWidth;
  int32_t oldCode = -1;

  const auto tables = std::make_unique_for_overwrite<LzwTables>();
  CodeEntry* codes = tables->codes.data();
  for (uint32_t c = 0; c < clearCode; ++c) {
    codes[c] = CodeEntry{};
    codes[c].chunk[0] = static_cast<uint8_t>(c);
    codes[c].first = static_cast<uint8_t>(c);
  }
  uint8_t* scratch = tables->scratch.data();

  const uint16_t width = info.Width;
  platform::HeapBlock lineBlock(width + kChunk);
  uint8_t* const line = lineBlock.bytes();
  uint8_t* const lineEnd = line + width;
  uint8_t* out = line;

  RowOrder rows(info, sink);
  CodeReader reader(input);

  // Appends a string that ran past the row's end, row by row.
  auto putLong = [&](const uint8_t* pixels, uint32_t count) {
    if (width == 0) return;  // no row to put them in
    while (count > 0) {
      const uint32_t take = std::min<uint32_t>(count, static_cast<uint32_t>(lineEnd - out));
      std::memcpy(out, pixels, take);
      out += take;
      pixels += take;
      count -= take;
      if (out == lineEnd) {
        rows.EndRow(line, width);
        out = line;
      }
    }
  };

  for (;;) {
    if (!reader.Need(codeWidth)) return GifStatus::DataEnded;
    const uint32_t code = reader.Take(codeWidth);

    if (code >= clearCode) {
      if (code == endCode) return GifStatus::EndCodeReached;
      if (code > nextCode) return GifStatus::CodeTooBig;
      if (code == clearCode) {
        nextCode = clearCode + 2;
        codeWidth = minCodeSize + 1;
        widthLimit = 1u << codeWidth;
        oldCode = -1;
        continue;
      }
      if (code == nextCode && oldCode == -1) return GifStatus::NoPreviousCode;
    }

    // The new entry goes in first: the previous string and the first byte
    // of this one, which for a code not yet in the table (code == nextCode)
    // is the previous string's own first byte.
    if (oldCode != -1 && nextCode < kTableSize) {
      const uint32_t firstOf = code == nextCode ? static_cast<uint32_t>(oldCode) : code;
      AddEntry(codes, nextCode, static_cast<uint32_t>(oldCode), codes[firstOf].first);
      ++nextCode;
      if (nextCode >= widthLimit && codeWidth < kMaxCodeWidth) {
        ++codeWidth;
        widthLimit = 1u << codeWidth;
      }
    }

    const uint32_t length = codes[code].last + 1u;
    if (length < static_cast<uint32_t>(lineEnd - out)) {
      // The usual case: straight into the row, and the row goes on.
      WriteString(out, codes, code);
      out += length;
    } else if (length == static_cast<uint32_t>(lineEnd - out)) {
      WriteString(out, codes, code);
      rows.EndRow(line, width);
      out = line;
    } else {
      WriteString(scratch, codes, code);
      putLong(scratch, length);
    }
    oldCode = static_cast<int32_t>(code);
  }
}

}  // namespace zirconia
