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
//
// Archives (archive.h) are directories too: listed with attribute 10h and
// size 0, entered and left like any directory, their members listed as
// read-only files (21h) and subdirectories, and archives inside them open
// the same way. A path through an archive names host components up to the
// archive file and its members' path parts after it. Opening a member
// decompresses it into the handle's own memory. Listings of recently used
// archives are kept (nested ones with their bytes) within set bounds, and
// an archive file that changes on the host is read again. ReadArchiveNotes
// tells what the listing of an archive came to and what the pack says of
// itself (its FILE_ID.DIZ and ZIP comment).
//
// A search holds a cursor into a listing of its directory, shared by every
// search of that directory while the listing is the same, so unfinished
// searches cost little. The listing a search just made serves the next
// search of the same directory when the directory has not changed since
// (its modification stamp, and time enough after the last change for that
// stamp to show a new one) and it is under a second old: a program's
// directory pass and file pass read the directory once.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/archive.h"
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
  static constexpr std::size_t kArchivesKept = 16;
  // Bytes the kept listings hold, their workers included.
  static constexpr std::size_t kArchiveBytesKept = 256u << 20;
  // The running program's segment prefix: its command tail at 80h (a length
  // byte, the text, a carriage return), found by INT 21h AH=62h.
  static constexpr uint16_t kPspSegment = 0x0600;
  static constexpr std::size_t kCommandTailLimit = 126;
  uint16_t SegmentPrefix();  // the prefix's segment, the prefix written

  explicit Dos(Machine& machine);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  std::string CurrentDirectory();
  DosError ChangeDirectory(std::string_view path);
  DosError FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRecord& record);
  DosError FindNext(SearchRecord& record);
  DosError OpenFile(std::string_view name, uint16_t& handle);
  DosError ReadArchiveNotes(std::string_view directory, ArchiveNotes& notes);

  // What unfinished searches hold: for a test of their memory.
  struct SearchUsage {
    std::size_t searches = 0;  // unfinished
    std::size_t listings = 0;  // distinct listings they and the reuse hold
    std::size_t entries = 0;   // entries of those listings
  };
  SearchUsage searchUsage() const;

  // The long-name services (long_names.cpp): INT 21h functions 71xxh, on
  // when the machine is configured with them; names are CP437 long names
  // or 8.3 aliases, either accepted wherever a name is read.
  struct LongFound {
    std::string longName;
    std::string shortName;
    uint8_t attributes = 0;
    uint32_t size = 0;
    bool replaced = false;  // a character of the host name had no CP437 code
  };
  static constexpr std::size_t kFindDataBytes = 318;
  DosError FindFirstLong(std::string_view pattern, uint8_t allowed, uint8_t required,
                         uint16_t& handle, LongFound& found);
  DosError FindNextLong(uint16_t handle, LongFound& found);
  std::string CurrentLongDirectory();  // without drive and leading backslash
  DosError ChangeDirectoryLong(std::string_view path);
  DosError OpenFileLong(std::string_view name, uint16_t& handle);

  HandleTable& files() { return files_; }
  ConventionalHeap& heap() { return heap_; }
  // The host directory behind the current directory.
  std::string CurrentHostDirectory() const { return HostPath(current_); }
  // Names in the current directory both ways, for a host that names files
  // the program works on (the batch renderer); empty when there is none.
  std::string DosNameInCurrent(const std::string& hostName);
  // Makes the host directory the current one (C:\ is the host's root), for
  // such a host handing the program the next file; false when it is none.
  bool EnterHostDirectory(const std::string& hostDirectory);
  std::string HostNameInCurrent(const std::string& dosName);

 private:
  using Components = std::vector<std::string>;  // host names from the root down
  // A listed entry. An 8.3 name is at most 12 characters: kept in place,
  // zero-padded, a listing sorts and compares without touching the heap.
  struct Found {
    std::array<char, 13> name{};
    uint8_t attributes = 0;
    int32_t size = 0;
    friend bool operator==(const Found&, const Found&) = default;
  };
  // A directory as searches see it: "." and ".." first outside the root,
  // then every entry sorted by 8.3 name.
  struct Listing {
    std::string hostDirectory;
    std::vector<Found> entries;
  };
  // The host directory's state when it was listed, to tell when it changed.
  struct Stamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modified = 0;  // nanoseconds, the later of its change times
    uint64_t size = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  // The listing last made, for the next search of its directory.
  struct RecentListing {
    std::string hostDirectory;
    std::shared_ptr<const Listing> listing;
    Stamp stamp;
    bool settled = false;  // listed long enough after its last change
    int64_t madeAt = 0;    // steady clock, nanoseconds
  };
  struct LongSearch {
    std::shared_ptr<const Listing> listing;
    std::size_t next = 0;
    std::string pattern;
    uint8_t allowed = 0;
    uint8_t required = 0;
  };
  struct Search {
    std::shared_ptr<const Listing> listing;
    std::size_t next = 0;
    std::string pattern;
    bool everyName = false;  // the pattern matches every name
    uint8_t attributeMask = 0;
  };

  // What a path names. On the host `archive` is empty and the path is the
  // host's; inside an archive `directory` or `member` says where.
  struct Place {
    explicit Place(bool isDir = false, std::shared_ptr<const Archive> inArchive = {},
                   std::size_t dirIndex = Archive::kRoot, const Archive::Entry* entry = nullptr)
        : isDirectory(isDir), archive(std::move(inArchive)), directory(dirIndex), member(entry) {}
    bool isDirectory;
    std::shared_ptr<const Archive> archive;
    std::size_t directory;
    const Archive::Entry* member;
  };
  struct KeptArchive {
    std::shared_ptr<const Archive> archive;
    int64_t modified = 0;  // host archives: the file as it was listed
    uint64_t size = 0;
    std::shared_ptr<const Archive> parent;  // nested archives: the listing they came from
    uint64_t lastUse = 0;
  };

  DosError OpenPlace(std::string_view name, uint16_t& handle, bool longNames = false);
  void Int21(Registers& regs);
  void WriteFindData(Registers& regs, const LongFound& found);
  // A host name by its 8.3 name or, failing that, by its long name.
  std::string LookUpLong(const Components& directory, const std::string& name);
  static std::string HostPath(const Components& components);
  DirectoryNames& NamesOf(const std::string& hostDirectory);
  // The entries of `directory`, their names registered; `dosNames` gets
  // their DOS names in the same order.
  std::vector<HostEntry> Scan(const Components& directory, std::vector<std::string>& dosNames);
  // The listing of `directory`: the recent one when it still holds, else a
  // new scan (shared with searches that hold an equal listing).
  std::shared_ptr<const Listing> ListingOf(const Components& directory);
  bool RecentListingHolds(const std::string& hostDirectory) const;
  // What `path` names. A path inside an archive already kept is walked in
  // its listing without looking at the host again, unless `recheck` (a
  // directory listing) asks whether the archive file changed.
  Place Locate(const Components& path, bool recheck = false);
  // The rest of `path` from part `first` on, inside `archive`'s root.
  Place Walk(const Components& path, std::size_t first, std::shared_ptr<const Archive> archive);
  std::shared_ptr<const Archive> HostArchive(const std::string& hostPath);
  std::shared_ptr<const Archive> NestedArchive(const std::string& key,
                                               const std::shared_ptr<const Archive>& parent,
                                               const Archive::Entry& member);
  void Keep(const std::string& key, KeptArchive kept);
  std::string LookUp(const Components& directory, const std::string& dosName);
  // Walks `path` from the current directory or the root. With `keepLast`
  // the last component is not walked but returned in `last`, upper-cased
  // unless `longNames`, which also accepts long names for the components.
  DosError Resolve(std::string_view path, bool keepLast, Components& directory, std::string& last,
                   bool longNames = false);
  DosError Deliver(uint32_t searchId, SearchRecord& record);

  Machine& machine_;
  Components current_;
  std::map<std::string, DirectoryNames> names_;  // by host directory path
  std::map<uint32_t, Search> searches_;
  std::map<uint16_t, LongSearch> longSearches_;  // by the handle 714Eh gave
  uint16_t nextLongHandle_ = 1;
  bool prefixWritten_ = false;
  RecentListing recent_;
  std::map<std::string, KeptArchive> archives_;  // by path, as HostPath spells it
  uint64_t useClock_ = 0;
  uint32_t nextSearchId_ = 1;
  HandleTable files_;
  ConventionalHeap heap_;
};

}  // namespace platform
