// DOS file handles: open, size, seek, read and close on host descriptors.
#include "platform/dos/handle_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace platform {
namespace {

DosError FromErrno(int error) {
  switch (error) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
      return DosError::PathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    default:
      return DosError::AccessDenied;
  }
}

}  // namespace

HandleTable::~HandleTable() {
  CloseAll();
}

void HandleTable::CloseAll() {
  for (int& fd : descriptors_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

int HandleTable::Descriptor(uint16_t handle) const {
  if (handle < kFirstHandle || handle >= kFirstHandle + kSlots) return -1;
  return descriptors_[handle - kFirstHandle];
}

DosError HandleTable::Open(const std::string& hostPath, uint16_t& handle) {
  std::size_t slot = 0;
  while (slot < kSlots && descriptors_[slot] >= 0) ++slot;
  if (slot == kSlots) return DosError::TooManyOpenFiles;

  int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return DosError::AccessDenied;
  }
  descriptors_[slot] = fd;
  handle = static_cast<uint16_t>(kFirstHandle + slot);
  return DosError::None;
}

DosError HandleTable::Size(uint16_t handle, uint32_t& size) {
  int fd = Descriptor(handle);
  if (fd < 0) return DosError::InvalidHandle;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return DosError::ReadFault;
  // DOS sizes are 32-bit; a larger host file shows its first 4 GB.
  uint64_t bytes = static_cast<uint64_t>(info.st_size);
  size = static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
  return DosError::None;
}

DosError HandleTable::Seek(uint16_t handle, uint32_t position) {
  int fd = Descriptor(handle);
  if (fd < 0) return DosError::InvalidHandle;
  if (::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) return DosError::ReadFault;
  return DosError::None;
}

DosError HandleTable::Read(uint16_t handle, void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  int fd = Descriptor(handle);
  if (fd < 0) return DosError::InvalidHandle;
  auto* to = static_cast<uint8_t*>(buffer);
  while (bytesRead < count) {
    ssize_t got = ::read(fd, to + bytesRead, count - bytesRead);
    if (got < 0) {
      if (errno == EINTR) continue;
      return DosError::ReadFault;
    }
    if (got == 0) break;  // end of file
    bytesRead += static_cast<uint32_t>(got);
  }
  return DosError::None;
}

DosError HandleTable::Close(uint16_t handle) {
  int fd = Descriptor(handle);
  if (fd < 0) return DosError::InvalidHandle;
  ::close(fd);
  descriptors_[handle - kFirstHandle] = -1;
  return DosError::None;
}

}  // namespace platform
