// Small helpers the decoders share for reading a picture file through the
// DOS services: a handle that is closed on every path, a heap block that is
// given back on every path, a counted read, a 16-bit field, and the
// default-extension rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace zirconia {

// An open read-only file; closed when it goes out of scope.
class PictureFile {
 public:
  PictureFile() = default;
  ~PictureFile() { Close(); }
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  bool Open(std::string_view name);
  void Close();
  uint16_t handle() const { return handle_; }

 private:
  uint16_t handle_ = 0;
  bool open_ = false;
};

// A 16-bit field stored low byte first.
inline uint16_t LittleWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Reads up to `count` bytes; the result is how many arrived (0 on an error).
uint32_t ReadCounted(uint16_t handle, void* buffer, uint32_t count);

// A block of the run time's heap, given back when it goes out of scope.
class HeapBlock {
 public:
  explicit HeapBlock(std::size_t bytes)
      : bytes_(bytes), data_(bytes > 0 ? platform::HeapTake(bytes) : nullptr) {}
  ~HeapBlock() {
    if (data_ != nullptr) platform::HeapGive(data_, bytes_);
  }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  uint8_t* bytes() const { return static_cast<uint8_t*>(data_); }
  std::size_t size() const { return bytes_; }

 private:
  std::size_t bytes_;
  void* data_;
};

// The name split into directory, name and extension (cut to 67, 8 and 4
// characters) and joined again, with `extension` put in when it had none.
std::string WithDefaultExtension(std::string_view fileName, std::string_view extension);

}  // namespace zirconia
