// Reads and seeks through the read-ahead buffer of one open file.
#include "platform/dos/buffered_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

void BufferedFile::Attach(int fd) {
  fd_ = fd;
  start_ = 0;
  length_ = 0;
  next_ = 0;
  readAhead_ = kFirstReadAhead;
}

void BufferedFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  length_ = 0;
  next_ = 0;
}

DosError BufferedFile::Seek(uint32_t position) {
  if (position >= start_ && position <= start_ + length_) {
    next_ = static_cast<uint32_t>(position - start_);
    return DosError::None;
  }
  if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return DosError::ReadFault;
  start_ = position;
  length_ = 0;
  next_ = 0;
  readAhead_ = kFirstReadAhead;
  return DosError::None;
}

uint32_t BufferedFile::Take(uint8_t* to, uint32_t count) {
  uint32_t take = std::min(count, length_ - next_);
  if (take > 0) std::memcpy(to, buffer_.get() + next_, take);
  next_ += take;
  return take;
}

ssize_t BufferedFile::HostRead(uint8_t* to, uint32_t count) {
  for (;;) {
    ssize_t got = ::read(fd_, to, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

DosError BufferedFile::Read(void* buffer, uint32_t count, uint32_t& bytesRead) {
  auto* to = static_cast<uint8_t*>(buffer);
  // A DOS file position is 32 bits: the file ends for DOS where its size
  // does, at 4 GB - 1, however large the host file is.
  uint64_t position = start_ + next_;
  count = static_cast<uint32_t>(std::min<uint64_t>(count, kEnd - std::min(position, kEnd)));
  bytesRead = Take(to, count);
  // From here on the buffer is used up, so the descriptor stands where the
  // program does.
  while (bytesRead < count) {
    uint32_t wanted = count - bytesRead;
    if (wanted >= readAhead_) {
      ssize_t got = HostRead(to + bytesRead, wanted);
      if (got < 0) return DosError::ReadFault;
      if (got == 0) break;  // end of file
      start_ += length_ + static_cast<uint64_t>(got);
      length_ = 0;
      next_ = 0;
      bytesRead += static_cast<uint32_t>(got);
      continue;
    }
    if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kCapacity);
    ssize_t got = HostRead(buffer_.get(), readAhead_);
    if (got < 0) return DosError::ReadFault;
    if (got == 0) break;  // end of file
    start_ += length_;
    length_ = static_cast<uint32_t>(got);
    next_ = 0;
    readAhead_ = std::min(readAhead_ * 2, kCapacity);
    bytesRead += Take(to + bytesRead, wanted);
  }
  return DosError::None;
}

}  // namespace platform
