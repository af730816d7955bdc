// Loading the window module: found relative to the executable, so a build
// tree and an installation under any prefix both work without a search path.
#include "frontend/window_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "frontend/exit_codes.h"

#ifndef ZC_WINDOW_MODULE_NAME
#define ZC_WINDOW_MODULE_NAME "zirconia-window.so"
#endif
#ifndef ZC_WINDOW_MODULE_RELATIVE_DIR
#define ZC_WINDOW_MODULE_RELATIVE_DIR "../lib/zirconia"
#endif

namespace frontend {
namespace {

int CannotLoad(const std::string& why) {
  std::fprintf(stderr, "zirconia: the window front end cannot be loaded (%s); use --headless\n",
               why.c_str());
  return kExitNoDisplay;
}

}  // namespace

int RunWindowModule(const FrontendOptions& options, const std::function<void()>& program) {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return CannotLoad("cannot find the executable: " + error.message());
  std::filesystem::path here = executable.parent_path();
  const std::vector<std::filesystem::path> places = {
      here / ZC_WINDOW_MODULE_NAME,
      (here / ZC_WINDOW_MODULE_RELATIVE_DIR / ZC_WINDOW_MODULE_NAME).lexically_normal(),
  };
  std::string tried;
  void* module = nullptr;
  for (const std::filesystem::path& place : places) {
    if (!std::filesystem::exists(place, error)) {
      tried += (tried.empty() ? "" : ", ") + place.string();
      continue;
    }
    module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return CannotLoad(dlerror());
    break;
  }
  if (module == nullptr) return CannotLoad("not found at " + tried);
  auto entry = reinterpret_cast<WindowModuleEntry>(dlsym(module, kWindowModuleEntry));
  if (entry == nullptr) return CannotLoad(dlerror());
  int code = entry(kWindowModuleInterface, sizeof(FrontendOptions), &options, &program);
  // The module stays loaded: the process ends right after, and SDL's own
  // exit handlers may still point into it.
  return code;
}

}  // namespace frontend
