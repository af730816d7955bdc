// The file selector: a six-row window onto the file table over the main
// screen, with type-ahead search, three settings on Alt-F2/F3/F4, F1 for
// help, and Enter to enter a directory or open a file in its viewer.
#pragma once

#include <cstdint>

#include "shell/program_state.h"

namespace zirconia {

constexpr int16_t kListRows = 6;

// Runs until Escape, or until a view asks to leave the program.
void SelectorLoop(ProgramState& state);

// One key of the key table: the first code, and for 0 the second. Gives
// false for Escape and for a view that asks to leave the program.
bool SelectorKey(ProgramState& state, uint8_t code, uint8_t extended);

// The entry `step` (+1 or -1) entries on from `index` that a viewer can
// open, for a view that asks for the next or previous piece: a file of
// some size, never a directory or "..". 0 when there is none.
int16_t NeighbourPiece(const SelectorState& selector, int16_t index, int16_t step);

// Draws list rows 17 to 22 from TopIndex.
void DrawListRows(const ProgramState& state);

}  // namespace zirconia
