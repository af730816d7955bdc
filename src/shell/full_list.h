// The list filling the text screen: the current path on the top line, the
// column titles, an entry a row (long name, SAUCE title, author, group,
// date, size) and, on the last line, the highlighted entry's whole name or
// the filter field with its count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/program_state.h"

namespace zirconia {

// The current directory as the lists show it (through archives as
// `PACK.ZIP\SUB`): with long names when the DOS offers them.
std::string ListPath();

// The text row (from 1) of the column titles; the entries follow it.
constexpr int16_t kFullListTitleRow = 2;

// The column whose title covers text column `column` (from 1), if any.
std::optional<SortColumn> ColumnTitleAt(int16_t column);

// Entry rows of the full-screen list in the current text mode.
int16_t FullListRows();
void DrawFullList(const ProgramState& state);

}  // namespace zirconia
