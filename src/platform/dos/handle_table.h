// DOS file handles over host file descriptors, read-only. Handles 0-4 are
// the standard devices, so files get 5 and up; the table has 20 slots as a
// DOS of the time would give one program. Each slot reads ahead through its
// own buffer (buffered_file.h). A slot may instead hold a file's bytes in
// memory the table owns (an archive member), dropped when it is closed. A
// member may open with only its last bytes known: reads that fall within
// them are served at once (a SAUCE probe), and any other read first fetches
// the whole member.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
  // Opens a file held in memory; its bytes are the table's until it is closed.
  DosError OpenMemory(std::vector<uint8_t> bytes, uint16_t& handle);
  // Opens a file of `size` bytes of which `tail` holds the last; `fetch`
  // gives the whole file when a read needs more.
  using Fetch = std::function<DosError(std::vector<uint8_t>&)>;
  DosError OpenPartial(uint32_t size, std::vector<uint8_t> tail, Fetch fetch, uint16_t& handle);
  bool HasFreeSlot() const;
  DosError Size(uint16_t handle, uint32_t& size);
  DosError Seek(uint16_t handle, uint32_t position);
  DosError Read(uint16_t handle, void* buffer, uint32_t count, uint32_t& bytesRead);
  DosError Close(uint16_t handle);
  void CloseAll();

  // The name a file was opened by, kept for what a front end shows: the
  // last file read from its first byte (a piece the program shows; reading
  // a SAUCE record reads only the end of a file).
  void SetName(uint16_t handle, std::string name);
  const std::string& lastReadFromStart() const { return lastReadFromStart_; }

 private:
  struct Slot {
    BufferedFile file;
    bool inMemory = false;
    std::vector<uint8_t> bytes;
    uint32_t position = 0;
    std::string name;     // as the program opened it
    bool atStart = true;  // the next read begins at byte 0
    // While only the tail is held: the whole size, and how to fetch the rest.
    uint32_t partialSize = 0;
    Fetch fetch;
    bool IsOpen() const { return inMemory || file.IsOpen(); }
    void Close();
  };
  // The open slot behind a handle, or nullptr.
  Slot* File(uint16_t handle);
  // The first free slot's number, or kSlots.
  std::size_t FreeSlot() const;

  std::array<Slot, kSlots> files_;
  std::string lastReadFromStart_;
};

}  // namespace platform
