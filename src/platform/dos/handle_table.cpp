// DOS file handles: open, size, seek, read and close on host descriptors.
#include "platform/dos/handle_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

void HandleTable::Slot::Close() {
  file.Close();
  inMemory = false;
  std::vector<uint8_t>().swap(bytes);
  position = 0;
  name.clear();
  atStart = true;
  partialSize = 0;
  fetch = nullptr;
}

void HandleTable::CloseAll() {
  for (Slot& slot : files_) slot.Close();
}

HandleTable::Slot* HandleTable::File(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kSlots) return nullptr;
  Slot& slot = files_[handle - kFirstHandle];
  return slot.IsOpen() ? &slot : nullptr;
}

std::size_t HandleTable::FreeSlot() const {
  std::size_t slot = 0;
  while (slot < kSlots && files_[slot].IsOpen()) ++slot;
  return slot;
}

bool HandleTable::HasFreeSlot() const {
  return FreeSlot() < kSlots;
}

DosError HandleTable::Open(const std::string& hostPath, uint16_t& handle) {
  std::size_t slot = FreeSlot();
  if (slot == kSlots) return DosError::TooManyOpenFiles;

  int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return DosError::AccessDenied;
  }
  files_[slot].file.Attach(fd);
  handle = static_cast<uint16_t>(kFirstHandle + slot);
  return DosError::None;
}

DosError HandleTable::OpenMemory(std::vector<uint8_t> bytes, uint16_t& handle) {
  std::size_t slot = FreeSlot();
  if (slot == kSlots) return DosError::TooManyOpenFiles;
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) return DosError::AccessDenied;
  files_[slot].inMemory = true;
  files_[slot].bytes = std::move(bytes);
  files_[slot].position = 0;
  handle = static_cast<uint16_t>(kFirstHandle + slot);
  return DosError::None;
}

DosError HandleTable::OpenPartial(uint32_t size, std::vector<uint8_t> tail, Fetch fetch,
                                  uint16_t& handle) {
  if (tail.size() >= size) return OpenMemory(std::move(tail), handle);
  DosError error = OpenMemory(std::move(tail), handle);
  if (error != DosError::None) return error;
  Slot& slot = files_[handle - kFirstHandle];
  slot.partialSize = size;
  slot.fetch = std::move(fetch);
  return DosError::None;
}

DosError HandleTable::Size(uint16_t handle, uint32_t& size) {
  Slot* slot = File(handle);
  if (slot == nullptr) return DosError::InvalidHandle;
  if (slot->inMemory) {
    size = slot->fetch ? slot->partialSize : static_cast<uint32_t>(slot->bytes.size());
    return DosError::None;
  }
  struct stat info {};
  if (::fstat(slot->file.Descriptor(), &info) != 0) return DosError::ReadFault;
  // DOS sizes are 32-bit; a larger host file shows its first 4 GB.
  uint64_t bytes = static_cast<uint64_t>(info.st_size);
  size = static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
  return DosError::None;
}

DosError HandleTable::Seek(uint16_t handle, uint32_t position) {
  Slot* slot = File(handle);
  if (slot == nullptr) return DosError::InvalidHandle;
  slot->atStart = position == 0;
  if (slot->inMemory) {
    slot->position = position;  // past the end is allowed; reads there give nothing
    return DosError::None;
  }
  return slot->file.Seek(position);
}

DosError HandleTable::Read(uint16_t handle, void* buffer, uint32_t count, uint32_t& bytesRead) {
  bytesRead = 0;
  Slot* slot = File(handle);
  if (slot == nullptr) return DosError::InvalidHandle;
  if (slot->atStart && !slot->name.empty()) lastReadFromStart_ = slot->name;
  slot->atStart = false;
  if (slot->inMemory) {
    if (slot->fetch) {
      const uint64_t tailStart = slot->partialSize - slot->bytes.size();
      const uint64_t end = std::min<uint64_t>(uint64_t{slot->position} + count, slot->partialSize);
      if (slot->position >= tailStart || end <= slot->position) {
        // Within the tail, or at or past the end.
        uint64_t at = std::min<uint64_t>(slot->position, slot->partialSize);
        auto take = static_cast<uint32_t>(end > at ? end - at : 0);
        if (take > 0) std::memcpy(buffer, slot->bytes.data() + (at - tailStart), take);
        slot->position += take;
        bytesRead = take;
        return DosError::None;
      }
      std::vector<uint8_t> whole;
      Fetch fetch = std::move(slot->fetch);
      slot->fetch = nullptr;
      DosError error = fetch(whole);
      if (error != DosError::None) {
        slot->fetch = std::move(fetch);  // a later read may try again
        return error;
      }
      slot->bytes = std::move(whole);
    }
    std::size_t size = slot->bytes.size();
    std::size_t at = std::min<std::size_t>(slot->position, size);
    auto take = static_cast<uint32_t>(std::min<std::size_t>(count, size - at));
    if (take > 0) std::memcpy(buffer, slot->bytes.data() + at, take);
    slot->position += take;
    bytesRead = take;
    return DosError::None;
  }
  return slot->file.Read(buffer, count, bytesRead);
}

void HandleTable::SetName(uint16_t handle, std::string name) {
  if (Slot* slot = File(handle)) slot->name = std::move(name);
}

DosError HandleTable::Close(uint16_t handle) {
  Slot* slot = File(handle);
  if (slot == nullptr) return DosError::InvalidHandle;
  slot->Close();
  return DosError::None;
}

}  // namespace platform
