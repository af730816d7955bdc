// The GIF file as the decoder reads it: through a large buffer, so that the
// header, extensions, zero bytes between blocks and image sub-blocks cost a
// source read per buffer load rather than one per format unit. The end of
// the file and a failed read look alike: no more bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "bytes/byte_source.h"

namespace zirconia {

class GifInput {
 public:
  explicit GifInput(ByteSource& source) : source_(source) {}
  GifInput(const GifInput&) = delete;
  GifInput& operator=(const GifInput&) = delete;

  // One byte, or false at the end of the file.
  bool Byte(uint8_t& value) {
    if (pos_ == end_ && !Fill()) return false;
    value = buffer_[pos_++];
    return true;
  }

  // Up to `count` bytes; the result is how many arrived.
  uint32_t Read(uint8_t* to, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
      if (pos_ == end_ && !Fill()) break;
      uint32_t take = std::min(count - done, end_ - pos_);
      std::memcpy(to + done, buffer_.data() + pos_, take);
      pos_ += take;
      done += take;
    }
    return done;
  }

  // Passes over `count` bytes; false when the file ends first.
  bool Skip(uint32_t count) {
    while (count > 0) {
      if (pos_ == end_ && !Fill()) return false;
      uint32_t take = std::min(count, end_ - pos_);
      pos_ += take;
      count -= take;
    }
    return true;
  }

  // Passes over zero bytes, a buffer load at a time; false when the file
  // ends before a byte of another value.
  bool SkipZeros();

 private:
  bool Fill();

  static constexpr uint32_t kBufferSize = 32768;
  ByteSource& source_;
  uint32_t position_ = 0;  // in the source, of the next buffer load
  uint32_t pos_ = 0;
  uint32_t end_ = 0;
  std::array<uint8_t, kBufferSize> buffer_;
};

}  // namespace zirconia
