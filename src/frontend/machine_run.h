// What both front ends do around a run of the emulated PC: run the program
// on a machine with a host, and take the captures asked for at exit.
#pragma once

#include <cstdint>
#include <functional>

#include "frontend/options.h"

namespace frontend {

// Writes --dump-at-exit and --shot-at-exit captures of `machine`; false (each
// failure reported on stderr) when one could not be written. Also takes the
// settings the program left into options.settingsAtExit when it is set.
bool CaptureAtExit(const FrontendOptions& options, const platform::Machine& machine, int64_t frame);

// Runs `program` on `machine` with `host`, turning a fault of the emulated
// PC (a call into code that does not exist, say) into a message and exit 1.
int RunMachine(platform::Machine& machine, platform::Host& host,
               const std::function<void()>& program);

}  // namespace frontend
