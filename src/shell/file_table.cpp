// The file table's slots. Records are taken from the run time's heap (so
// running out of memory ends the program with fatal error 203, as every heap
// failure does) and released at the start of the next scan.
#include "shell/file_table.h"

#include <algorithm>
#include <array>
#include <new>

#include "platform/pc.h"
#include "run/run_bound.h"

namespace zirconia {
namespace {

struct FileTableState {
  std::array<FileEntry*, kFileTableSlots> slots{};
  DirectoryEntryCount lastScan;
};

RunBound<FileTableState> fileTable;

}  // namespace

FileEntry* FileTableEntry(int16_t slot) {
  if (slot < 1 || slot > kFileTableSlots) return nullptr;
  return fileTable->slots[slot - 1];
}

FileEntry& FileTableRecord(int16_t slot) {
  FileEntry*& entry = fileTable->slots[slot - 1];
  if (entry == nullptr) entry = new (platform::HeapTake(sizeof(FileEntry))) FileEntry{};
  return *entry;
}

std::span<FileEntry*> FileTableSlots(int16_t count) {
  const auto n = static_cast<std::size_t>(std::clamp<int16_t>(count, 0, kFileTableSlots));
  return std::span<FileEntry*>(fileTable->slots.data(), n);
}

DirectoryEntryCount LastScanCount() {
  return fileTable->lastScan;
}

void SetDirectoryEntryCount(int32_t found, int32_t kept) {
  fileTable->lastScan = DirectoryEntryCount{found, kept};
}

void EmptyFileTable() {
  for (FileEntry*& entry : fileTable->slots) {
    if (entry != nullptr) {
      entry->~FileEntry();
      platform::HeapGive(entry, sizeof(FileEntry));
      entry = nullptr;
    }
  }
}

}  // namespace zirconia
