// The page has no dynamic loader: libarchive is linked into the program,
// and the archive reader's table of its functions points at the linked ones.
#include "platform/dos/archive_library.h"

namespace platform {

const ArchiveLibrary* LoadArchiveLibrary() {
  static const ArchiveLibrary table = [] {
    ArchiveLibrary functions;
#define ZC_ARCHIVE_LINK(name) functions.name = &::name;
    ZC_ARCHIVE_FUNCTIONS(ZC_ARCHIVE_LINK)
#undef ZC_ARCHIVE_LINK
    return functions;
  }();
  return &table;
}

// Only one library is there to use.
void SetArchiveLibraryName(const char*) {}

}  // namespace platform
