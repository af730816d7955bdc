// The headless front end: refuses a bad key script, builds the machine,
// runs the program against the virtual clock and the script, and takes the
// captures at exit (frontend/machine_run.h).
#pragma once

#include <functional>

#include "frontend/options.h"

namespace frontend {

// The process exit code: the program's, 124/125 from the host, 123 when a
// capture could not be written, 2 for a refused key script.
int RunHeadless(const FrontendOptions& options, const std::function<void()>& program);

}  // namespace frontend
