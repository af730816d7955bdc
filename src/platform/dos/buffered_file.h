// One open file of the handle table: a host descriptor with a read-ahead
// buffer, so that a program reading a few bytes at a time (a length byte,
// then a block) costs one host read per buffer rather than one per call.
//
// The buffer holds the file's bytes [start, start + length); the descriptor
// always stands at start + length, and the program's position is start +
// next. What a program sees is what unbuffered reads would give it:
//   - a read delivers the same bytes and the same count, short only at the
//     end of the file;
//   - the host is asked again at the end of the file, never told "ended"
//     from memory, so the next read sees what the host says then;
//   - a host error is reported by the call that needs the bytes it stopped
//     at, with the count of the bytes before it; an error met only while
//     reading ahead is not kept, the next call that gets there meets it;
//   - a seek inside the buffer (its end included) moves within it, any
//     other seek moves the descriptor and empties the buffer;
//   - the file ends at 4 GB - 1, its largest DOS size, however long the
//     host file is.
// Reading ahead starts small after an open or a seek and doubles with each
// refill up to kCapacity, so a program that reads a header and jumps away
// pays little for it. A read of at least the current read-ahead goes
// straight into the caller's memory once the buffer is used up.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "platform/pc.h"

namespace platform {

class BufferedFile {
 public:
  static constexpr uint32_t kCapacity = 64 * 1024;
  static constexpr uint32_t kFirstReadAhead = 4 * 1024;
  // The largest size DOS can report; no byte at or past it is ever read.
  static constexpr uint64_t kEnd = 0xFFFFFFFF;

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // Takes a freshly opened descriptor (positioned at 0), or gives it up.
  void Attach(int fd);
  void Close();

  DosError Seek(uint32_t position);
  DosError Read(void* buffer, uint32_t count, uint32_t& bytesRead);

 private:
  // Copies up to `count` buffered bytes out; the result is how many.
  uint32_t Take(uint8_t* to, uint32_t count);
  // One host read, retried when a signal interrupts it.
  ssize_t HostRead(uint8_t* to, uint32_t count);

  int fd_ = -1;
  std::unique_ptr<uint8_t[]> buffer_;  // kCapacity bytes, made on first use
  uint64_t start_ = 0;
  uint32_t length_ = 0;
  uint32_t next_ = 0;
  uint32_t readAhead_ = kFirstReadAhead;
};

}  // namespace platform
