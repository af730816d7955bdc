// The window module's one exported entry, called by the binary through
// frontend::RunWindowModule.
#include <cstdio>

#include "frontend/exit_codes.h"
#include "frontend/window/window_run.h"
#include "frontend/window_module.h"

// A C name, looked up with dlsym.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" __attribute__((visibility("default"))) int zirconia_window_run(
    int interface, std::size_t optionsSize, const frontend::FrontendOptions* options,
    const std::function<void()>* program) {
  if (interface != frontend::kWindowModuleInterface ||
      optionsSize != sizeof(frontend::FrontendOptions)) {
    std::fprintf(stderr, "zirconia: the window front end belongs to another build of zirconia\n");
    return frontend::kExitNoDisplay;
  }
  return frontend::RunWindow(*options, *program);
}
