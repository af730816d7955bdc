// The order and filter of the list: the file table's records rearranged in
// place, so every key that moves the highlight works on the result.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/file_table.h"
#include "shell/program_state.h"

namespace zirconia {

// True when the entry's long name, title, author or group holds `filter`,
// letters compared without case; an empty filter keeps everything.
bool FilterKeeps(const FileEntry& entry, std::string_view filter);

// Rearranges slots 1 to TableCount: `..` first, then directories, then
// files, each group by the sort key when the list is sorted (ties by name,
// then as listed) and in listed order otherwise; what the filter keeps comes
// before the rest. Sets FileCount to the number kept.
void ArrangeList(SelectorState& selector);

// The column's title in the full-screen list.
std::string_view SortColumnName(SortColumn column);

}  // namespace zirconia
