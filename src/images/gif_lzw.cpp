// GIF image data: the variable-length-code LZW decoder and the row
// assembly with its four interlace passes.
//
// The decoded pixels go into a history buffer, and every string a code
// stands for is copied from the place where it last appeared there: a new
// entry is the previous code's string and the next string's first byte,
// which lie side by side in the history, so an entry is just a position
// and a length, moved to its newest place each time it is written out.
// Strings are copied 16 bytes a step (the buffer has room for the
// overshoot), so most strings are one load and one store, long runs of one
// colour as fast as a memory copy. Rows are handed to the sink straight
// from the history. When the buffer fills, its last half moves to the
// front; an entry whose string fell out of it is rebuilt from its prefix
// chain (each entry also keeps its prefix code and last byte) the next
// time it is used.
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
constexpr uint32_t kCopyStep = 16;
// The history: a power of two well above the longest string and the
// widest row; the last half is kept when it fills.
constexpr uint32_t kHistorySize = 256 * 1024;
constexpr uint32_t kHistoryKept = kHistorySize / 2;
constexpr uint32_t kHistoryLimit = kHistorySize - kTableSize - 2 * kCopyStep;
constexpr uint32_t kStale = 0xFFFFFFFF;

// Interlace passes; the fifth entry is where the rows rest after the fourth.
constexpr std::array<uint8_t, 5> kInterlaceStep = {8, 8, 4, 2, 0};
constexpr std::array<uint8_t, 5> kInterlaceStart = {0, 4, 2, 1, 0};
constexpr int kLastPass = 4;

struct CodeEntry {
  uint32_t position;  // where the string last appeared in the history, or kStale
  uint16_t length;
  uint16_t prefix;  // the code of the string without its last byte
  uint8_t last;     // its last byte
  uint8_t first;    // its first byte
};

// The code table and the history, of one decode.
struct LzwTables {
  std::array<CodeEntry, kTableSize> codes;
  std::array<uint8_t, kHistorySize> history;
};

// Copies `length` bytes from `from` to `to` (at least `length` bytes
// further on), 16 a step: up to 15 bytes after `to + length` are
// overwritten too.
inline void CopyString(uint8_t* to, const uint8_t* from, uint32_t length) {
  uint8_t chunk[kCopyStep];
  for (uint32_t done = 0; done < length; done += kCopyStep) {
    std::memcpy(chunk, from + done, kCopyStep);
    std::memcpy(to + done, chunk, kCopyStep);
  }
}

// Writes the string of `code` at `to` and notes that it appears there.
inline void WriteString(uint8_t* history, CodeEntry* codes, uint32_t code, uint32_t to) {
  CodeEntry& entry = codes[code];
  if (entry.position != kStale) {
    CopyString(history + to, history + entry.position, entry.length);
  } else {
    // Out of the history: the bytes from the end back along the prefix
    // chain, as far as an entry that is still there.
    uint8_t* end = history + to + entry.length;
    uint32_t c = code;
    while (codes[c].position == kStale) {
      *--end = codes[c].last;
      c = codes[c].prefix;
    }
    const uint32_t rest = static_cast<uint32_t>(end - (history + to));
    if (rest > 0) std::memmove(history + to, history + codes[c].position, rest);
  }
  entry.position = to;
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

  // Left uninitialised, as the tables a decode once inherited from the
  // picture before were stale: what a code uses is written first.
  const std::unique_ptr<LzwTables> tables(new LzwTables);
  CodeEntry* codes = tables->codes.data();
  uint8_t* const history = tables->history.data();
  for (uint32_t c = 0; c < clearCode; ++c) {
    history[c] = static_cast<uint8_t>(c);
    codes[c] = CodeEntry{c, 1, 0, static_cast<uint8_t>(c), static_cast<uint8_t>(c)};
  }
  // The roots live at the history's start, below `base`, and never move.
  const uint32_t base = clearCode;
  uint32_t out = base;       // where the next string goes
  uint32_t rowStart = base;  // the row being filled
  uint32_t previousAt = 0;   // where the previous code's string went

  const uint16_t width = info.Width;
  RowOrder rows(info, sink);
  CodeReader reader(input);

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
    // is the previous string's own first byte. Both lie at the previous
    // string's place once this one is written after it.
    if (oldCode != -1 && nextCode < kTableSize) {
      const CodeEntry& old = codes[oldCode];
      const uint8_t first = code == nextCode ? old.first : codes[code].first;
      codes[nextCode] = CodeEntry{previousAt, static_cast<uint16_t>(old.length + 1),
                                  static_cast<uint16_t>(oldCode), first, old.first};
      ++nextCode;
      if (nextCode >= widthLimit && codeWidth < kMaxCodeWidth) {
        ++codeWidth;
        widthLimit = 1u << codeWidth;
      }
    }

    // Roots are copied from their fixed place at the history's start like
    // any string, so that nothing branches on the kind of code. The last
    // byte is stored once more on its own: for the entry just made, written
    // right after its own start, the copy cannot have read it yet.
    CodeEntry& entry = codes[code];
    const uint32_t length = entry.length;
    if (entry.position != kStale) [[likely]] {
      CopyString(history + out, history + entry.position, length);
      history[out + length - 1] = entry.last;
      entry.position = code < clearCode ? entry.position : out;
    } else {
      WriteString(history, codes, code, out);
    }
    previousAt = out;
    out += length;
    oldCode = static_cast<int32_t>(code);

    // Whole rows to the sink, straight from the history.
    if (width == 0) {
      rowStart = out;
    } else {
      while (out - rowStart >= width) {
        rows.EndRow(history + rowStart, width);
        rowStart += width;
      }
    }

    if (out > kHistoryLimit) {
      // The last half to the front; positions follow, and strings that no
      // longer lie in the history are marked for rebuilding.
      const uint32_t keepFrom = std::min(out - kHistoryKept, rowStart);
      const uint32_t shift = keepFrom - base;
      std::memmove(history + base, history + keepFrom, out - keepFrom);
      out -= shift;
      rowStart -= shift;
      previousAt = previousAt >= keepFrom ? previousAt - shift : kStale;
      for (uint32_t c = clearCode + 2; c < nextCode; ++c) {
        uint32_t& at = codes[c].position;
        at = (at == kStale || at < keepFrom) ? kStale : at - shift;
      }
    }
  }
}

}  // namespace zirconia
