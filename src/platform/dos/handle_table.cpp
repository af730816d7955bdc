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
  for (BufferedFile& file : files_) file.Close();
}

BufferedFile* HandleTable::File(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kSlots) return nullptr;
  BufferedFile& file = files_[handle - kFirstHandle];
  return file.IsOpen() ? &file : nullptr;
}

DosError HandleTable::Open(const std::string& hostPath, uint16_t& handle) {
  std::size_t slot = 0;
  while (slot < kSlots && files_[slot].IsOpen()) ++slot;
  if (slot == kSlots) return DosError::TooManyOpenFiles;

  int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return DosError::AccessDenied;
  }
  files_[slot].Attach(fd);
  handle = static_cast<uint16_t>(kFirstHandle + slot);
  return DosError::None;
}

DosError HandleTable::Size(uint16_t handle, uint32_t& size) {
  BufferedFile* file = File(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  struct stat info {};
  if (::fstat(file->Descriptor(), &info) != 0) return DosError::ReadFault;
  // DOS sizes are 32-bit; a larger host file shows its first 4 GB.
  uint64_t bytes = static_cast<uint64_t>(info.st_size);
  size = static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
  return DosError::None;
}

DosError HandleTable::Seek(uint16_t handle, uint32_t position) {
  BufferedFile* file = File(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  return file->Seek(position);
}

DosError HandleTable::Read(uint16_t handle, void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  BufferedFile* file = File(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  return file->Read(buffer, count, bytesRead);
}

DosError HandleTable::Close(uint16_t handle) {
  BufferedFile* file = File(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  file->Close();
  return DosError::None;
}

}  // namespace platform
