// Where a decoder's bytes come from: random access to one file's bytes. The
// viewers back it with a file read through DOS, tests and fuzz targets with
// memory, so a decoder calls nothing of the machine to read.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc.h"

namespace zirconia {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint32_t Size() const = 0;
  // Copies up to count bytes from position; gives how many it copied (0 at
  // or past the end, and when the file cannot be read).
  virtual uint32_t ReadAt(uint32_t position, uint8_t* buffer, uint32_t count) = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint32_t Size() const override;
  uint32_t ReadAt(uint32_t position, uint8_t* buffer, uint32_t count) override;

 private:
  std::span<const uint8_t> bytes_;
};

// A file opened read-only through DOS; closed when the source goes.
class DosSource final : public ByteSource {
 public:
  explicit DosSource(std::string_view fileName);
  bool IsOpen() const { return file_.IsOpen(); }
  uint32_t Size() const override { return size_; }
  uint32_t ReadAt(uint32_t position, uint8_t* buffer, uint32_t count) override;

 private:
  platform::DosFile file_;
  uint32_t size_ = 0;
  uint32_t position_ = UINT32_MAX;  // where the DOS file pointer is; unknown at first
};

}  // namespace zirconia
