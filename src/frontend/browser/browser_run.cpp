// Runs the program in the page, one machine per run.
#include "frontend/browser/browser_run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "frontend/browser/browser_host.h"
#include "frontend/browser/page_bridge.h"
#include "frontend/exit_codes.h"
#include "frontend/key_layout.h"
#include "platform/machine.h"

namespace frontend {
namespace {

// Waits, with no machine, until the user presses a key or drops files; the
// directory to run in next.
std::string WaitForRestart(const std::string& directory) {
  for (;;) {
    for (int input = zc_page_next_input(); input >= 0; input = zc_page_next_input()) {
      auto kind = static_cast<PageInput>(input >> 16);
      if (kind == PageInput::Key && (input & 1) != 0) return directory;
      if (kind == PageInput::NewDirectory) {
        char path[1024];
        int length = zc_page_take_directory(path, sizeof path);
        if (length > 0 && length < static_cast<int>(sizeof path))
          return std::string(path, static_cast<std::size_t>(length));
      }
    }
    zc_page_sleep(1000);
  }
}

}  // namespace

int RunBrowser(const FrontendOptions& options, const std::function<void()>& program) {
  for (const KeyPosition& position : PcKeyLayout())
    zc_page_register_key(position.domCode, static_cast<int>(position.key));
  platform::MachineConfig config = options.machine;
  for (;;) {
    int exitCode = 0;
    std::string next;
    {
      platform::Machine machine(config);
      BrowserHost host(machine);
      try {
        exitCode = machine.Run(host, program);
      } catch (const std::exception& fault) {
        std::fprintf(stderr, "zirconia: the emulated PC stopped: %s\n", fault.what());
        exitCode = kExitMachineFault;
      }
      next = host.newDirectory();
    }
    if (exitCode == kExitNewDirectory && !next.empty()) {
      config.startDirectory = next;
      continue;
    }
    zc_page_run_ended(exitCode);
    config.startDirectory = WaitForRestart(config.startDirectory);
  }
}

}  // namespace frontend
