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
// time it is used. Nothing in the common path branches on the data (a
// root is copied like any other string, the first byte of a code is read
// the same way whether or not it is the entry just made): in a photo those
// branches would go either way at random, and their mispredictions cost
// more than the copies.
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

// What a code's string needs each time it is written out, in 8 bytes so
// that the table stays small in the cache; the prefix codes, needed only
// to rebuild a string, are kept apart.
struct CodeEntry {
  uint32_t position;  // where the string last appeared in the history, or kStale
  uint16_t length;
  uint8_t last;   // its last byte
  uint8_t first;  // its first byte
};

// A step of the string copy, moved as one 16-byte value: a plain load and
// store in every build, where a 16-byte memcpy becomes a checked library
// call in instrumented ones. The alignment of 1 is given to a type of its
// own, as given beside vector_size it leaves the vector's 16 in clang.
using AlignedChunk = uint8_t __attribute__((vector_size(16)));
typedef AlignedChunk CopyChunk __attribute__((aligned(1), may_alias));
static_assert(sizeof(CopyChunk) == kCopyStep);

// Copies `length` bytes from `from` to `to` (at least `length` bytes
// further on), 16 a step: up to 15 bytes after `to + length` are
// overwritten too.
inline void CopyString(uint8_t* to, const uint8_t* from, uint32_t length) {
  for (uint32_t done = 0; done < length; done += kCopyStep) {
    const CopyChunk chunk = *reinterpret_cast<const CopyChunk*>(from + done);
    *reinterpret_cast<CopyChunk*>(to + done) = chunk;
  }
}

// Writes the string of `code` at `to` and notes that it appears there.
void WriteString(uint8_t* history, CodeEntry* codes, const uint16_t* prefixes, uint32_t code,
                 uint32_t to) {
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
      c = prefixes[c];
    }
    const uint32_t rest = static_cast<uint32_t>(end - (history + to));
    if (rest > 0) std::memmove(history + to, history + codes[c].position, rest);
  }
  entry.position = to;
}

// The image data's sub-blocks gathered into one buffer. The bit buffer that
// codes are taken from lives in the decode loop's own variables, so that
// it stays in registers; it is refilled 8 bytes at a time from here.
struct CodeBits {
  uint64_t bits;
  uint32_t count;
};

class CodeReader {
 public:
  explicit CodeReader(GifInput& input) : input_(input) {}

  // Whether a whole word can be taken, and the next one, of which the bytes
  // that fill `count` bits up to 56-63 are taken. The bits above the count
  // after this are those of the bytes not yet taken, so a later load ORs
  // the same values over them.
  bool HasWord() const { return end_ - pos_ >= 8; }
  uint64_t TakeWord(uint32_t count) {
    uint64_t word = 0;
    std::memcpy(&word, data_.data() + pos_, sizeof word);
    pos_ += (63 - count) >> 3;
    return word;
  }

  // At least `width` bits in `bits` if the data has them; fewer once it
  // has ended first.
  CodeBits Refill(CodeBits bits, uint32_t width) {
    if (end_ - pos_ >= 8) [[likely]] {
      // The bits above the count after this are those of the bytes not yet
      // taken, so a later load ORs the same values over them.
      uint64_t word = 0;
      std::memcpy(&word, data_.data() + pos_, sizeof word);
      bits.bits |= word << bits.count;
      const uint32_t bytes = (63 - bits.count) >> 3;
      pos_ += bytes;
      bits.count += bytes * 8;
      return bits;
    }
    return RefillSlowly(bits, width);
  }

 private:
  [[gnu::noinline]] CodeBits RefillSlowly(CodeBits bits, uint32_t width) {
    for (;;) {
      if (end_ - pos_ >= 8) return Refill(bits, width);
      while (pos_ < end_) {
        bits.bits |= uint64_t{data_[pos_++]} << bits.count;
        bits.count += 8;
        if (bits.count >= width) return bits;
      }
      if (!Gather()) return bits;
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

// The places in the history that move when it is compacted.
struct HistoryPlaces {
  uint32_t out;         // where the next string goes
  uint32_t rowStart;    // the row being filled
  uint32_t previousAt;  // where the previous code's string went
};

// Once a string has reached the end of the row being filled or the
// history's limit: whole rows to the sink, straight from the history, and
// when the history is full its last half to the front (positions follow;
// strings that no longer lie in it are marked for rebuilding). Out of the
// decode loop, taking and giving its places by value, so that they stay in
// the loop's registers.
[[gnu::noinline]] HistoryPlaces CheckRowsAndRoom(HistoryPlaces at, uint32_t width, RowOrder& rows,
                                                 uint8_t* history, CodeEntry* codes,
                                                 uint32_t clearCode, uint32_t nextCode) {
  if (width == 0) {
    at.rowStart = at.out;
  } else {
    while (at.out - at.rowStart >= width) {
      rows.EndRow(history + at.rowStart, static_cast<uint16_t>(width));
      at.rowStart += width;
    }
  }
  if (at.out > kHistoryLimit) {
    const uint32_t base = clearCode;
    const uint32_t keepFrom = std::min(at.out - kHistoryKept, at.rowStart);
    const uint32_t shift = keepFrom - base;
    std::memmove(history + base, history + keepFrom, at.out - keepFrom);
    at.out -= shift;
    at.rowStart -= shift;
    at.previousAt = at.previousAt >= keepFrom ? at.previousAt - shift : kStale;
    for (uint32_t c = clearCode + 2; c < nextCode; ++c) {
      uint32_t& position = codes[c].position;
      position = (position == kStale || position < keepFrom) ? kStale : position - shift;
    }
    // The roots back to their fixed place, which the move left alone.
    for (uint32_t c = 0; c < clearCode; ++c) codes[c].position = c;
  }
  return at;
}

}  // namespace

// The code table and the history of a decode. Plain arrays: the decode
// loop indexes them at every code, and std::array's operator[] is a call
// in instrumented builds.
struct GifLzwTables {
  CodeEntry codes[kTableSize];
  uint16_t prefixes[kTableSize];  // the code of the string without its last byte
  uint8_t history[kHistorySize];
};

void GifLzwTablesDeleter::operator()(GifLzwTables* tables) const {
  delete tables;
}

GifLzwScratch MakeGifLzwScratch() {
  return GifLzwScratch(new GifLzwTables);
}

GifStatus DecodeGifRaster(GifInput& input, uint16_t minCodeSize, const GifImageInfo& info,
                          PictureSink& sink, GifLzwTables* scratch) {
  if (minCodeSize < 2 || minCodeSize > 8) return GifStatus::BadCodeSize;
  const uint32_t clearCode = 1u << minCodeSize;

  // Left uninitialised, or as the decode before left them: what a code
  // uses is written first. Reached from the one pointer, so that the loop
  // spends one register on the three.
  GifLzwScratch own;
  if (scratch == nullptr) {
    own = MakeGifLzwScratch();
    scratch = own.get();
  }
  GifLzwTables& t = *scratch;

  for (uint32_t c = 0; c < clearCode; ++c) {
    t.history[c] = static_cast<uint8_t>(c);
    t.codes[c] = CodeEntry{c, 1, static_cast<uint8_t>(c), static_cast<uint8_t>(c)};
  }
  // The roots live at the history's start, below `clearCode`; like any
  // string a root is copied from where it last appeared, and goes back to
  // its fixed place when the history is compacted.
  uint32_t out = clearCode;       // where the next string goes
  uint32_t rowStart = clearCode;  // the row being filled
  uint32_t previousAt = 0;        // where the previous code's string went
  const uint32_t width = info.Width;
  // Rows and the history's room are looked at only once `out` reaches
  // this: the end of the row being filled, or the history's limit.
  const auto nextCheck = [&] {
    return width == 0 ? kHistoryLimit + 1 : std::min(rowStart + width, kHistoryLimit + 1);
  };
  uint32_t checkAt = nextCheck();
  RowOrder rows(info, sink);
  CodeReader reader(input);
  uint64_t bitBuffer = 0;
  uint32_t bitCount = 0;
  uint32_t codeWidth = minCodeSize + 1;
  uint32_t nextCode = clearCode + 2;
  uint32_t oldCode = 0;
  bool afterClear = true;  // no previous code to make an entry with

  // The loop has two halves. The fast one takes, enters and writes codes
  // while nothing out of the common happens and calls nothing, so its
  // variables stay in registers; it leaves to the careful one, which does
  // every step with all its checks, at the step it could not do.
  enum class Step : uint8_t { Take, Enter, Write, Check };
  Step step = Step::Take;
  uint32_t code = 0;
  for (;;) {
    switch (step) {
      case Step::Take: {
        if (bitCount < codeWidth) {
          const CodeBits refilled = reader.Refill(CodeBits{bitBuffer, bitCount}, codeWidth);
          bitBuffer = refilled.bits;
          bitCount = refilled.count;
          if (bitCount < codeWidth) return GifStatus::DataEnded;
        }
        code = static_cast<uint32_t>(bitBuffer) & ((1u << codeWidth) - 1);
        bitBuffer >>= codeWidth;
        bitCount -= codeWidth;
      }
        [[fallthrough]];
      case Step::Enter:
        if (code == clearCode) {
          nextCode = clearCode + 2;
          codeWidth = minCodeSize + 1;
          afterClear = true;
          step = Step::Take;
          continue;
        }
        if (code == clearCode + 1) return GifStatus::EndCodeReached;
        if (code > nextCode) return GifStatus::CodeTooBig;
        if (afterClear) {
          if (code == nextCode) return GifStatus::NoPreviousCode;
          afterClear = false;
        } else if (nextCode < kTableSize) {
          // The new entry goes in first: the previous string and the first
          // byte of this one, which for a code not yet in the table (code
          // == nextCode) is the previous string's own first byte. Both lie
          // at the previous string's place once this one is written after.
          const CodeEntry& old = t.codes[oldCode];
          // Its first byte goes in first, so that reading the first byte of
          // `code` needs no branch on whether it is this entry.
          t.codes[nextCode].first = old.first;
          const uint8_t first = t.codes[code].first;
          t.codes[nextCode] =
              CodeEntry{previousAt, static_cast<uint16_t>(old.length + 1), first, old.first};
          t.prefixes[nextCode] = static_cast<uint16_t>(oldCode);
          ++nextCode;
          if (nextCode >= 1u << codeWidth && codeWidth < kMaxCodeWidth) ++codeWidth;
        }
        [[fallthrough]];
      case Step::Write:
        if (t.codes[code].position == kStale) {
          const uint32_t length = t.codes[code].length;
          WriteString(t.history, t.codes, t.prefixes, code, out);
          previousAt = out;
          out += length;
        } else {
          CodeEntry& entry = t.codes[code];
          CopyString(t.history + out, t.history + entry.position, entry.length);
          t.history[out + entry.length - 1] = entry.last;
          entry.position = out;
          previousAt = out;
          out += entry.length;
        }
        oldCode = code;
        [[fallthrough]];
      case Step::Check:
        if (out >= checkAt) {
          const HistoryPlaces places =
              CheckRowsAndRoom(HistoryPlaces{out, rowStart, previousAt}, width, rows, t.history,
                               t.codes, clearCode, nextCode);
          out = places.out;
          rowStart = places.rowStart;
          previousAt = places.previousAt;
          checkAt = nextCheck();
        }
        break;
    }

    // The fast half.
    for (;;) {
      if (bitCount < codeWidth) {
        if (!reader.HasWord()) {
          step = Step::Take;
          break;
        }
        bitBuffer |= reader.TakeWord(bitCount) << bitCount;
        bitCount += ((63 - bitCount) >> 3) * 8;
      }
      code = static_cast<uint32_t>(bitBuffer) & ((1u << codeWidth) - 1);
      bitBuffer >>= codeWidth;
      bitCount -= codeWidth;
      if (code - clearCode < 2 || code > nextCode) [[unlikely]] {
        step = Step::Enter;
        break;
      }
      if (nextCode < kTableSize) {
        const CodeEntry& old = t.codes[oldCode];
        t.codes[nextCode].first = old.first;
        const uint8_t first = t.codes[code].first;
        t.codes[nextCode] =
            CodeEntry{previousAt, static_cast<uint16_t>(old.length + 1), first, old.first};
        t.prefixes[nextCode] = static_cast<uint16_t>(oldCode);
        ++nextCode;
        if (nextCode >= 1u << codeWidth && codeWidth < kMaxCodeWidth) ++codeWidth;
      }
      // Roots are copied like any string, so that nothing branches on the
      // kind of code. The last byte is put in on its own: for the entry
      // just made, written right after its own start, the copy cannot have
      // read it.
      CodeEntry& entry = t.codes[code];
      if (entry.position == kStale) [[unlikely]] {
        step = Step::Write;
        break;
      }
      const uint32_t length = entry.length;
      CopyString(t.history + out, t.history + entry.position, length);
      t.history[out + length - 1] = entry.last;
      entry.position = out;
      previousAt = out;
      out += length;
      oldCode = code;
      if (out >= checkAt) [[unlikely]] {
        step = Step::Check;
        break;
      }
    }
  }
}

}  // namespace zirconia
