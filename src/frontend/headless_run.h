// The headless front end: refuses a bad key script, builds the machine,
// runs the program against the virtual clock and the script, and takes the
// captures at exit.
#pragma once

#include <functional>

#include "frontend/options.h"

namespace frontend {

// The process exit code: the program's, 124/125 from the host, 123 when a
// capture could not be written, 2 for a refused key script.
int RunHeadless(const FrontendOptions& options, const std::function<void()>& program);

// Writes --dump-at-exit and --shot-at-exit captures of `machine`; false (each
// failure reported on stderr) when one could not be written.
bool CaptureAtExit(const FrontendOptions& options, const platform::Machine& machine, int64_t frame);

// Runs `program` on `machine` with `host`, turning a fault of the emulated
// PC (a call into code that does not exist, say) into a message and exit 1.
int RunMachine(platform::Machine& machine, platform::Host& host,
               const std::function<void()>& program);

}  // namespace frontend
