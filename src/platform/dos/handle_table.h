// DOS file handles over host file descriptors, read-only. Handles 0-4 are
// the standard devices, so files get 5 and up; the table has 20 slots as a
// DOS of the time would give one program. Each slot reads ahead through its
// own buffer (buffered_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/dos/buffered_file.h"
#include "platform/pc.h"

namespace platform {

class HandleTable {
 public:
  static constexpr uint16_t kFirstHandle = 5;
  static constexpr std::size_t kSlots = 20;

  HandleTable() = default;
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Opens a host path for reading; only regular files are accepted, and
  // opening never blocks on a special file.
  DosError Open(const std::string& hostPath, uint16_t& handle);
  DosError Size(uint16_t handle, uint32_t& size);
  DosError Seek(uint16_t handle, uint32_t position);
  DosError Read(uint16_t handle, void* buffer, uint32_t count, uint32_t& bytesRead);
  DosError Close(uint16_t handle);
  void CloseAll();

 private:
  // The open file behind a handle, or nullptr.
  BufferedFile* File(uint16_t handle);

  std::array<BufferedFile, kSlots> files_;
};

}  // namespace platform
