// The state that lives across the calls of one run: owned by ProgramMain,
// made fresh for each run, and passed by reference to what reads it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "shell/short_string.h"
#include "view/view_contract.h"

namespace zirconia {

constexpr std::size_t kSearchTextLimit = 16;
constexpr std::size_t kFilterTextLimit = 24;

// The full-screen list's sort keys; directories come first whatever the key.
enum class SortColumn : uint8_t { Name, Title, Author, Group, Date, Size };

// Where the highlight stood in a directory.
struct ListPlace {
  int16_t TopIndex = 0;
  int16_t CurrentIndex = 1;
};

struct SelectorState {
  // Kept from one directory and one view to the next.
  int16_t TopIndex = 0;
  int16_t CurrentIndex = 1;
  ViewSession session;  // the settings (Alt-F2 to Alt-F5) and what views keep
  // The place left in each directory of this run, by its DOS path, and the
  // name to highlight once the next scan is done (the directory `..` left).
  std::map<std::string, ListPlace> Places;
  std::string HighlightAfterScan;
  // The file or archive of the command line, opened after the first scan.
  std::string StartFile;
  // The full-screen list (kept across directories), its order and filter.
  bool FullList = false;
  bool Sorted = false;  // false: the directory search's order
  SortColumn Sort = SortColumn::Name;
  bool Descending = false;
  ShortString<kFilterTextLimit> Filter;  // cleared in a new directory
  bool FilterOpen = false;               // typed keys go to the filter
  // One run of SelectorLoop. FileCount entries are shown (those the filter
  // keeps, first in the table); TableCount were scanned.
  int16_t FileCount = 0;
  int16_t TableCount = 0;
  ShortString<kSearchTextLimit> SearchText;
  bool RedrawScreen = true;
  bool RescanDirectory = true;
};

struct ProgramState {
  SelectorState selector;
};

}  // namespace zirconia
