// The window front end: an SDL2 window showing the emulated PC in real time.
#pragma once

#include <functional>

#include "frontend/options.h"

namespace frontend {

// Opens the window and runs `program`; the process exit code. Without a
// display it says so and returns 1 before any machine is built.
int RunWindow(const FrontendOptions& options, const std::function<void()>& program);

}  // namespace frontend
