// The exit codes of the zirconia binary beyond the program's own: what a
// front end returns when the run could not start, could not finish, or was
// ended from outside the emulated PC.
#pragma once

namespace frontend {

constexpr int kExitSuccess = 0;          // --help, --version
constexpr int kExitWindowClosed = 0;     // the user closed the window
constexpr int kExitNoDisplay = 1;        // no window could be opened, or the display went away
constexpr int kExitMachineFault = 1;     // the emulated PC stopped on an internal fault
constexpr int kExitUsage = 2;            // bad command line or key script
constexpr int kExitCaptureFailed = 123;  // a capture file could not be written
constexpr int kExitWatchdog = 124;       // the key script stopped advancing
constexpr int kExitScriptUsedUp = 125;   // the program waits for a key the script no longer has

}  // namespace frontend
