// Tab on an archive in the selector: what the pack says of itself (its
// FILE_ID.DIZ and ZIP comment) and whether its listing is whole.
#pragma once

#include <string_view>

namespace zirconia {

// Shows the notes of the archive `directoryName` until any key; false (and
// nothing shown) when it is not an archive.
bool ShowArchiveNotes(std::string_view directoryName);

}  // namespace zirconia
