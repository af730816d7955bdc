// The list filling the text screen: the current path on the top line, the
// column titles, an entry a row (long name, SAUCE title, author, group,
// date, size) and, on the last line, the highlighted entry's whole name or
// the filter field with its count.
#pragma once

#include <cstdint>

#include "shell/program_state.h"

namespace zirconia {

// Entry rows of the full-screen list in the current text mode.
int16_t FullListRows();
void DrawFullList(const ProgramState& state);

}  // namespace zirconia
