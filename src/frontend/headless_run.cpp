// Headless runs, and what both front ends do around a run.
#include "frontend/headless_run.h"

#include <cstdio>
#include <exception>

#include "frontend/captures.h"
#include "frontend/exit_codes.h"
#include "frontend/headless_host.h"
#include "frontend/key_script.h"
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

bool CaptureAtExit(const FrontendOptions& options, const platform::Machine& machine,
                   int64_t frame) {
  bool written = true;
  struct Request {
    const std::string& path;
    CaptureKind kind;
  };
  for (const Request& request : {Request{options.dumpAtExit, CaptureKind::Dump},
                                 Request{options.shotAtExit, CaptureKind::Shot}}) {
    if (request.path.empty()) continue;
    std::string error;
    if (!WriteCapture(machine, request.kind, request.path, frame, error)) {
      std::fprintf(stderr, "zirconia: cannot write %s: %s\n", request.path.c_str(), error.c_str());
      written = false;
    }
  }
  return written;
}

int RunMachine(platform::Machine& machine, platform::Host& host,
               const std::function<void()>& program) {
  try {
    return machine.Run(host, program);
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "zirconia: the emulated PC stopped: %s\n", fault.what());
    return kExitMachineFault;
  }
}

}  // namespace frontend
