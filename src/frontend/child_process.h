// A child process run with its output thrown away and waited for: how it
// ended and the CPU it took.
#pragma once

#include <string>
#include <vector>

namespace frontend {

struct ChildRun {
  int spawnError = 0;     // why the child never started (an errno); 0 when it ran
  int exitCode = -1;      // -1 when it did not exit normally
  double cpuSeconds = 0;  // user and system
};

// Runs args[0] (a path, or a name looked up in PATH) with `args`, stdout
// and stderr to /dev/null, and waits for it.
ChildRun RunQuietChild(const std::vector<std::string>& args);

}  // namespace frontend
