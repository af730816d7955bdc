// ScanDirectory: a directory pass and then a file pass over "*.*", each in
// the order the directory search yields names. Every file is probed once for
// a SAUCE record, which gives its listed size, title and author.
#include <optional>
#include <string>

#include "platform/pc.h"
#include "sauce/sauce.h"
#include "shell/file_table.h"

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
  entry.FileType = record.FileType();
  entry.DataType = record.DataType();
  entry.Width = entry.DataType == kBinaryTextDataType ? static_cast<uint16_t>(entry.FileType * 2)
                                                      : record.TInfo1();
  entry.Height = record.TInfo2();
  entry.HasSauce = true;
}

}  // namespace

int16_t ScanDirectory() {
  EmptyFileTable();
  int16_t i = 1;

  platform::SearchRecord found;
  platform::DosError status = platform::FindFirst("*.*", platform::kAttrDirectory, found);
  while (status == platform::DosError::None && i <= kFileTableSlots) {
    FileEntry& entry = FileTableRecord(i);
    bool isDirectory = (found.attributes & platform::kAttrDirectory) != 0;
    entry.Name = found.name;
    entry.Title = "Subdirectory";
    entry.Author = "";
    entry.Size = 0;
    entry.IsDirectory = isDirectory;
    // The search also yields plain files; their record is reused.
    if (isDirectory && found.name != ".") ++i;
    status = platform::FindNext(found);
  }

  if (i <= kFileTableSlots) {
    status = platform::FindFirst("*.*", platform::kAttrArchive, found);
    while (status == platform::DosError::None && i <= kFileTableSlots) {
      FileEntry& entry = FileTableRecord(i);
      entry.Name = found.name;
      entry.IsDirectory = false;
      entry.HasSauce = false;
      entry.Size = found.size;
      DosSource file(found.name);
      if (const std::optional<SauceRecord> record = ReadSauce(file)) {
        FillFromSauce(entry, file, *record);
      } else {
        entry.Title = "";
        entry.Author = "";
      }
      ++i;
      status = platform::FindNext(found);
    }
  }
  return static_cast<int16_t>(i - 1);
}

}  // namespace zirconia
