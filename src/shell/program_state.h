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
  // One run of SelectorLoop.
  int16_t FileCount = 0;
  ShortString<kSearchTextLimit> SearchText;
  bool RedrawScreen = true;
  bool RescanDirectory = true;
};

struct ProgramState {
  SelectorState selector;
};

}  // namespace zirconia
