// Loading libarchive on first use with the dynamic loader.
#include "platform/dos/archive_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace platform {
namespace {

struct LoaderState {
  std::mutex mutex;
  std::string name = kArchiveLibraryName;
  bool tried = false;
  const ArchiveLibrary* loaded = nullptr;  // the answer once tried
  void* handle = nullptr;                  // the library the table points into
  ArchiveLibrary table;
};

LoaderState& State() {
  static LoaderState state;
  return state;
}

}  // namespace

const ArchiveLibrary* LoadArchiveLibrary() {
  LoaderState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.tried) return state.loaded;
  state.tried = true;
  state.loaded = nullptr;
  // Kept open for the rest of the run: archives opened through it keep
  // calling into it. RTLD_LOCAL keeps its dependencies' symbols to itself.
  void* handle = ::dlopen(state.name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  if (handle == state.handle) {
    ::dlclose(handle);  // the same library again: the table stands
    state.loaded = &state.table;
    return state.loaded;
  }
  ArchiveLibrary table;
  bool complete = true;
#define ZC_ARCHIVE_RESOLVE(name)                                               \
  table.name = reinterpret_cast<decltype(table.name)>(::dlsym(handle, #name)); \
  complete = complete && table.name != nullptr;
  ZC_ARCHIVE_FUNCTIONS(ZC_ARCHIVE_RESOLVE)
#undef ZC_ARCHIVE_RESOLVE
  if (!complete || state.handle != nullptr) {
    // A library lacking a function, or a second one beside the first (whose
    // table archives may still be using), is not used.
    ::dlclose(handle);
    return nullptr;
  }
  state.handle = handle;
  state.table = table;
  state.loaded = &state.table;
  return state.loaded;
}

void SetArchiveLibraryName(const char* name) {
  LoaderState& state = State();
  std::lock_guard lock(state.mutex);
  state.name = name;
  state.tried = false;
}

std::string ArchiveLibraryName() {
  LoaderState& state = State();
  std::lock_guard lock(state.mutex);
  return state.name;
}

}  // namespace platform
