// ScanDirectory: a directory pass and then a file pass over "*.*", each in
// the order the directory search yields names. Every file is probed once for
// a SAUCE record, which gives its listed size, title, author, group and
// date. With DOS's long-name services each entry keeps its long name too.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "sauce/sauce.h"
#include "shell/file_table.h"
#include "shell/long_name_search.h"

namespace zirconia {

namespace {

constexpr uint8_t kBinaryTextDataType = 5;

void FillFromSauce(FileEntry& entry, ByteSource& file, const SauceRecord& record) {
  entry.Size = static_cast<int32_t>(record.FileSize());
  // Many writers leave FileSize 0: then what lies before the SAUCE data
  // decides, so only a file with nothing before it stays unopened.
  if (entry.Size == 0) entry.Size = static_cast<int32_t>(SauceContentSize(file, record));
  entry.Title = record.Text(kSauceTitleOffset, kSauceTitleBytes);
  entry.Author = record.Text(kSauceAuthorOffset, kSauceAuthorBytes);
  entry.Group = record.Text(kSauceGroupOffset, kSauceGroupBytes);
  entry.Date = record.Text(kSauceDateOffset, kSauceDateBytes);
  entry.FileType = record.FileType();
  entry.DataType = record.DataType();
  entry.Width = entry.DataType == kBinaryTextDataType ? static_cast<uint16_t>(entry.FileType * 2)
                                                      : record.TInfo1();
  entry.Height = record.TInfo2();
  entry.HasSauce = true;
}

// A ZIP pack's row: the first line of its FILE_ID.DIZ as its title, or what
// cut its listing short. Only ZIPs, whose directory lists without
// decompressing anything, so a folder of other packs scans at once.
void DescribeArchive(FileEntry& entry) {
  std::string_view name = entry.Name.View();
  if (name.size() < 4 || name.substr(name.size() - 4) != ".ZIP") return;
  platform::ArchiveNotes notes;
  if (platform::ReadArchiveNotes(entry.Name.View(), notes) != platform::DosError::None) return;
  std::string line;
  for (char c : notes.description) {
    if (c == '\r' || c == '\n') {
      TrimRight(line);
      if (!line.empty()) break;
      continue;
    }
    line.push_back(c);
  }
  TrimRight(line);
  if (!line.empty()) {
    entry.Title = line;
  } else if (notes.damaged) {
    entry.Title = "Damaged archive";
  } else if (notes.cut) {
    entry.Title = "Archive, cut short";
  }
}

// One pass of the directory search, by the long-name services when DOS has
// them, else by the 8.3 search.
class DirectoryPass {
 public:
  DirectoryPass(bool longNames, uint8_t attributes) {
    if (longNames) {
      longSearch_ = std::make_unique<LongNameSearch>("*.*", attributes);
    } else {
      attributes_ = attributes;
    }
  }
  bool Next(LongEntry& found) {
    if (longSearch_) return longSearch_->Next(found);
    platform::DosError status =
        first_ ? platform::FindFirst("*.*", attributes_, record_) : platform::FindNext(record_);
    first_ = false;
    if (status != platform::DosError::None) return false;
    found.shortName = record_.name;
    found.longName = record_.name;
    found.attributes = record_.attributes;
    found.size = record_.size;
    return true;
  }

 private:
  std::unique_ptr<LongNameSearch> longSearch_;
  uint8_t attributes_ = 0;
  bool first_ = true;
  platform::SearchRecord record_;
};

}  // namespace

int16_t ScanDirectory() {
  EmptyFileTable();
  int16_t i = 1;
  int16_t parent = 0;  // 1 when ".." is in the table
  int32_t beyond = 0;  // entries that found no slot
  const bool longNames = LongNamesPresent();

  LongEntry found;
  {
    DirectoryPass pass(longNames, platform::kAttrDirectory);
    while (i <= kFileTableSlots && pass.Next(found)) {
      FileEntry& entry = FileTableRecord(i);
      bool isDirectory = (found.attributes & platform::kAttrDirectory) != 0;
      entry.Name = found.shortName;
      entry.LongName = found.longName;
      entry.Listed = i;
      entry.Title = "Subdirectory";
      entry.Author = "";
      entry.Group = "";
      entry.Date = "";
      entry.Size = 0;
      entry.IsDirectory = isDirectory;
      // The search also yields plain files; their record is reused.
      if (isDirectory && found.shortName != "." && found.shortName != "..") DescribeArchive(entry);
      if (isDirectory && found.shortName != ".") ++i;
      if (isDirectory && found.shortName == "..") parent = 1;
    }
    // Past the table's end the rest are only counted.
    while (pass.Next(found))
      if ((found.attributes & platform::kAttrDirectory) != 0 && found.shortName != "." &&
          found.shortName != "..")
        ++beyond;
  }

  // Inside an archive, the members that will not open are marked.
  platform::ArchiveNotes notes;
  platform::ReadArchiveNotes(".", notes);
  auto among = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };

  {
    DirectoryPass pass(longNames, platform::kAttrArchive);
    while (i <= kFileTableSlots && pass.Next(found)) {
      FileEntry& entry = FileTableRecord(i);
      entry.Name = found.shortName;
      entry.LongName = found.longName;
      entry.Listed = i;
      entry.IsDirectory = false;
      entry.HasSauce = false;
      entry.Size = found.size;
      entry.Group = "";
      entry.Date = "";
      DosSource file(found.shortName);
      if (const std::optional<SauceRecord> record = ReadSauce(file)) {
        FillFromSauce(entry, file, *record);
      } else {
        entry.Title = among(notes.encryptedNames, found.shortName) ? "Encrypted"
                      : among(notes.refusedNames, found.shortName) ? "Cannot be opened"
                                                                   : "";
        entry.Author = "";
      }
      ++i;
    }
    while (pass.Next(found)) ++beyond;
  }
  const auto listed = static_cast<int16_t>(i - 1);
  SetDirectoryEntryCount(listed - parent + beyond, listed - parent);
  return listed;
}

}  // namespace zirconia
