// The window front end lives in a module of its own (zirconia-window.so)
// that the binary loads only for a window run: SDL and the display
// libraries it pulls in are never mapped for a headless run, which so
// starts in the time of the program alone.
#pragma once

#include <cstddef>
#include <functional>

#include "frontend/options.h"

namespace frontend {

// Changes whenever what the binary hands the module changes shape; a module
// of another build is refused rather than called.
constexpr int kWindowModuleInterface = 1;

// The module's entry, looked up by this name.
inline constexpr const char* kWindowModuleEntry = "zirconia_window_run";
using WindowModuleEntry = int (*)(int interface, std::size_t optionsSize,
                                  const FrontendOptions* options,
                                  const std::function<void()>* program);

// Finds the module beside the executable (a build tree) or where the
// installation puts it relative to the executable, loads it and runs the
// window; the process exit code. A module that cannot be found or loaded
// is reported on stderr with exit code 1.
int RunWindowModule(const FrontendOptions& options, const std::function<void()>& program);

}  // namespace frontend
