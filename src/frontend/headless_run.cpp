// Headless runs.
#include "frontend/headless_run.h"

#include <cstdio>

#include "frontend/captures.h"
#include "frontend/exit_codes.h"
#include "frontend/headless_host.h"
#include "frontend/key_script.h"
#include "frontend/machine_run.h"
#include "platform/machine.h"

namespace frontend {

int RunHeadless(const FrontendOptions& options, const std::function<void()>& program) {
  ParsedScript script = ParseKeyScript(options.keyScript);
  if (script.error) {
    std::fprintf(stderr, "zirconia: %s\n", script.error->Message().c_str());
    return kExitUsage;
  }
  platform::Machine machine(options.machine);
  HeadlessSettings settings;
  settings.stallLimitSeconds = options.stallLimitSeconds;
  settings.wallLimitSeconds = options.wallLimitSeconds;
  settings.typematic = options.typematic;
  HeadlessHost host(machine, std::move(script.actions), settings);
  int exitCode = RunMachine(machine, host, program);
  if (!CaptureAtExit(options, machine, host.Frame())) return kExitCaptureFailed;
  return exitCode;
}

}  // namespace frontend
