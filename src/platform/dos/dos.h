// DOS on the host file system: drive C: is the host root "/".
//
// The current directory starts at MachineConfig::startDirectory. Host names
// are seen through their 8.3 names (dos_names.h) and DOS paths are resolved
// back to host names component by component, case-insensitively; "." and
// ".." are walked lexically and ".." stops at the root. Directory search
// lists regular files and directories only, sorted by 8.3 name, with "." and
// ".." first outside the root. Files are opened read-only; nothing is ever
// written to the host. The run time's heap (heap.h) lives here too, in an
// arena of conventional memory from segment 1000h.
//
// Search attributes: directories 10h; files 20h (archive), plus 01h when
// the host file has no write permission bit; names starting with a dot also
// 02h (hidden). An entry matches a mask when its hidden, system and
// directory bits are all in the mask, so plain files always match, mask 10h
// adds directories and mask 20h gives plain files only. An unreadable
// directory shows only "." and "..".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/handle_table.h"
#include "platform/dos/heap.h"
#include "platform/dos/host_directory.h"
#include "platform/pc.h"

namespace platform {

class Machine;

class Dos {
 public:
  static constexpr uint32_t kHeapStart = 0x10000;  // segment 1000h
  static constexpr uint32_t kHeapLimit = 0xA0000;  // end of conventional memory
  static constexpr std::size_t kSearchLimit = 64;  // unfinished searches kept

  explicit Dos(Machine& machine);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  std::string CurrentDirectory();
  DosError ChangeDirectory(std::string_view path);
  DosError FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRecord& record);
  DosError FindNext(SearchRecord& record);
  DosError OpenFile(std::string_view name, uint16_t& handle);

  HandleTable& files() { return files_; }
  ConventionalHeap& heap() { return heap_; }
  // The host directory behind the current directory.
  std::string CurrentHostDirectory() const { return HostPath(current_); }

 private:
  using Components = std::vector<std::string>;  // host names from the root down
  struct Found {
    std::string name;
    uint8_t attributes = 0;
    int32_t size = 0;
  };
  struct Search {
    std::vector<Found> results;
    std::size_t next = 0;
  };

  static std::string HostPath(const Components& components);
  DirectoryNames& NamesOf(const std::string& hostDirectory);
  std::vector<HostEntry> Scan(const std::string& hostDirectory);
  std::string LookUp(const Components& directory, const std::string& dosName);
  // Walks `path` from the current directory or the root. With `keepLast`
  // the last component is not walked but returned in `last`, upper-cased.
  DosError Resolve(std::string_view path, bool keepLast, Components& directory, std::string& last);
  DosError Deliver(uint32_t searchId, SearchRecord& record);

  Components current_;
  std::map<std::string, DirectoryNames> names_;  // by host directory path
  std::map<uint32_t, Search> searches_;
  uint32_t nextSearchId_ = 1;
  HandleTable files_;
  ConventionalHeap heap_;
};

}  // namespace platform
