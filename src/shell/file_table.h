// The file table: 1500 slots, each empty or owning one FileEntry, filled by
// ScanDirectory with the current directory's subdirectories and then its
// files, in the order the directory search returns them.
#pragma once

#include <cstdint>
#include <span>

#include "shell/short_string.h"

namespace zirconia {

constexpr std::size_t kLongNameLimit = 63;  // longer names are cut to this in the table

struct FileEntry {
  ShortString<12> Name;  // the 8.3 name: what the program opens
  ShortString<kLongNameLimit> LongName;
  int32_t Size = 0;
  ShortString<35> Title;
  ShortString<20> Author;
  ShortString<20> Group;
  ShortString<8> Date;   // SAUCE CCYYMMDD
  uint8_t FileType = 0;  // FileType to Height: only with a SAUCE record
  uint8_t DataType = 0;
  bool IsDirectory = false;
  bool HasSauce = false;
  uint16_t Width = 0;
  uint16_t Height = 0;
  int16_t Listed = 0;  // its place in the directory search's order
};

constexpr int16_t kFileTableSlots = 1500;

// Slot 1 to 1500; nullptr when the slot is empty.
FileEntry* FileTableEntry(int16_t slot);
// The record of a slot 1 to 1500 for the scan to fill, taken from the heap
// when the slot is empty.
FileEntry& FileTableRecord(int16_t slot);
// Slots 1 to `count` (at most 1500), for reordering their records.
std::span<FileEntry*> FileTableSlots(int16_t count);
// Releases every record and marks all slots empty.
void EmptyFileTable();

// Fills the table from the current directory; gives the number of entries.
// Entries past the table's end are counted, not kept.
int16_t ScanDirectory();

// What the last scan found, ".." left out: every entry of the directory,
// and those of them in the table (fewer when the table was full).
struct DirectoryEntryCount {
  int32_t found = 0;
  int32_t kept = 0;
};
DirectoryEntryCount LastScanCount();
void SetDirectoryEntryCount(int32_t found, int32_t kept);

}  // namespace zirconia
