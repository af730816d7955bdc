// Drawing the full-screen list.
#include "shell/full_list.h"

#include <cstdio>
#include <string>

#include "platform/pc.h"
#include "shell/file_table.h"
#include "shell/list_order.h"
#include "shell/long_name_search.h"
#include "shell/names.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

constexpr uint8_t kPathAttribute = 0x1F;
constexpr uint8_t kTitleAttribute = 0x70;
constexpr uint8_t kSortedTitleAttribute = 0x74;
constexpr uint8_t kEntryAttribute = 0x07;
constexpr uint8_t kDirectoryAttribute = 0x03;
constexpr uint8_t kHighlightAttribute = 0x0E;
constexpr uint8_t kNoteAttribute = 0x08;
constexpr uint8_t kFilterAttribute = 0x0F;

struct Column {
  uint16_t first;
  uint8_t width;
  SortColumn key;
};
// Name 1-14, title 16-50, author 52-59, group 61-66, date 68-75, size 77-80.
constexpr Column kColumns[] = {{1, 14, SortColumn::Name},   {16, 35, SortColumn::Title},
                               {52, 8, SortColumn::Author}, {61, 6, SortColumn::Group},
                               {68, 8, SortColumn::Date},   {77, 4, SortColumn::Size}};

// A size in four cells: bytes, then K, then M.
std::string SizeText(int32_t size) {
  char text[16];
  if (size < 10000) {
    std::snprintf(text, sizeof text, "%4d", static_cast<int>(size));
  } else if (size < 1000 * 1024) {
    std::snprintf(text, sizeof text, "%3dK", static_cast<int>(size / 1024));
  } else {
    std::snprintf(text, sizeof text, "%3dM", static_cast<int>(std::min(size / (1024 * 1024), 999)));
  }
  return text;
}

// The last `width` characters of `text`, with "..." in front when cut.
std::string TailOf(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  return "..." + text.substr(text.size() - (width - 3));
}

}  // namespace

std::string ListPath() {
  std::string path = LongNamesPresent() ? LongCurrentDirectory() : std::string();
  return path.empty() ? platform::CurrentDirectory() : path;
}

std::optional<SortColumn> ColumnTitleAt(int16_t column) {
  for (const Column& title : kColumns)
    if (column >= title.first && column < title.first + title.width) return title.key;
  return std::nullopt;
}

int16_t FullListRows() {
  return static_cast<int16_t>(TextRows() - 3);
}

void DrawFullList(const ProgramState& state) {
  const SelectorState& selector = state.selector;
  const auto rows = static_cast<uint16_t>(TextRows());
  char count[40];
  std::snprintf(count, sizeof count, " %d of %d ", selector.FileCount, selector.TableCount);
  const std::string counted = count;
  const std::string path = TailOf(ListPath(), 80 - counted.size() - 1);
  PutData(PadText(" " + path, static_cast<uint8_t>(80 - counted.size()), ' ') + counted, 1, 1,
          kPathAttribute);

  static constexpr std::string_view kTitles[] = {"Name",  "Title", "Author",
                                                 "Group", "Date",  "Size"};
  PutData(std::string(80, ' '), 1, kFullListTitleRow, kTitleAttribute);
  for (const Column& column : kColumns) {
    std::string title(kTitles[static_cast<std::size_t>(column.key)]);
    const bool sorted = selector.Sorted && selector.Sort == column.key;
    if (sorted) title += selector.Descending ? '\x19' : '\x18';
    PutData(PadText(title, column.width, ' '), column.first, kFullListTitleRow,
            sorted ? kSortedTitleAttribute : kTitleAttribute);
  }

  const int16_t shown = FullListRows();
  for (int16_t r = 1; r <= shown; ++r) {
    const auto i = static_cast<int16_t>(selector.TopIndex + r);
    const FileEntry* entry = i >= 1 && i <= selector.FileCount ? FileTableEntry(i) : nullptr;
    const auto row = static_cast<uint16_t>(kFullListTitleRow + r);
    if (entry == nullptr) {
      PutData(std::string(80, ' '), 1, row, kEntryAttribute);
      continue;
    }
    const uint8_t attribute = i == selector.CurrentIndex ? kHighlightAttribute
                              : entry->IsDirectory       ? kDirectoryAttribute
                                                         : kEntryAttribute;
    // Every field is data: its bytes drawn as glyphs, never as codes.
    std::string line =
        PadText(entry->LongName.View(), 14, ' ') + ' ' + PadText(entry->Title.View(), 35, ' ') +
        ' ' + PadText(entry->Author.View(), 8, ' ') + ' ' + PadText(entry->Group.View(), 6, ' ') +
        ' ' + PadText(entry->Date.View(), 8, ' ') + ' ' +
        (entry->IsDirectory ? std::string("    ") : SizeText(entry->Size));
    PutData(line, 1, row, attribute);
  }

  std::string note;
  uint8_t noteAttribute = kNoteAttribute;
  if (selector.FilterOpen || !selector.Filter.Empty()) {
    note = " filter: " + std::string(selector.Filter.View()) + (selector.FilterOpen ? "_" : "") +
           "  " + counted;
    noteAttribute = kFilterAttribute;
  } else if (selector.CurrentIndex <= selector.FileCount &&
             FileTableEntry(selector.CurrentIndex) != nullptr) {
    note = " " + std::string(FileTableEntry(selector.CurrentIndex)->LongName.View());
  }
  PutData(PadText(note, 80, ' '), 1, rows, noteAttribute);
}

}  // namespace zirconia
