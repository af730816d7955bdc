// What both front ends do around a run; see machine_run.h.
#include "frontend/machine_run.h"

#include <cstdio>
#include <exception>

#include "frontend/captures.h"
#include "frontend/exit_codes.h"
#include "frontend/settings_file.h"

namespace frontend {

bool CaptureAtExit(const FrontendOptions& options, const platform::Machine& machine,
                   int64_t frame) {
  if (options.settingsAtExit != nullptr) *options.settingsAtExit = SettingsLeftByProgram(machine);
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
