// The file selector: a six-row window onto the file table over the main
// screen, with type-ahead search, three settings on Alt-F2/F3/F4, F1 for
// help, and Enter to enter a directory or open a file in its viewer.
#pragma once

#include <cstdint>

#include "shell/short_string.h"
#include "view/view_contract.h"

namespace zirconia {

constexpr std::size_t kSearchTextLimit = 16;
constexpr int16_t kListRows = 6;

struct SelectorState {
  // Program-wide: kept from one run of SelectorLoop to the next.
  int16_t TopIndex = 0;
  int16_t CurrentIndex = 1;
  ViewSettings settings;  // Alt-F2 to Alt-F5
  // One run of SelectorLoop.
  int16_t FileCount = 0;
  ShortString<kSearchTextLimit> SearchText;
  bool RedrawScreen = true;
  bool RescanDirectory = true;
};

SelectorState& Selector();

// Runs until Escape.
void SelectorLoop();

// One key of the key table: the first code, and for 0 the second. Gives
// false for Escape and for a view that asks to leave the program.
bool SelectorKey(uint8_t code, uint8_t extended);

// Draws list rows 17 to 22 from TopIndex.
void DrawListRows();

void InitSelectorModule();

}  // namespace zirconia
