// The zirconia command line, shared by both front ends:
//   zirconia [options] [DIR]
// Emulated-hardware options fill platform::MachineConfig; the rest choose
// and configure the front end. Parsing never starts anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace frontend {

struct FrontendOptions {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::string directory = ".";  // DIR: DOS's current directory at start
  platform::MachineConfig machine;
  // Off: the direct-colour VBE modes (110h-11Bh, 120h-123h) are left out of
  // whatever --vesa-modes offers.
  bool directColour = true;

  // Headless: the key script (all --keys and --keys-file texts in order).
  std::string keyScript;
  bool keyScriptGiven = false;
  // Watchdogs: the virtual time a run may go on while the script cannot
  // advance (used up, or waiting at `idle`), and the real time it may go on
  // without the script advancing.
  int64_t stallLimitSeconds = 60;
  int64_t wallLimitSeconds = 120;
  bool typematic = true;  // held keys repeat as a keyboard's typematic does

  // Both front ends: captures of the screen the user gets back.
  std::string dumpAtExit;
  std::string shotAtExit;

  // Window.
  int scale = 0;  // 0: the largest integer factor that fits the desktop
  bool fullscreen = false;
  std::string frameLog;  // a line per frame presented (pacing diagnostic); empty: none

  // Developer: a built-in platform test program instead of the viewer.
  std::string program;
};

struct ParsedCommandLine {
  FrontendOptions options;
  std::string error;  // empty when the command line is good
};

// `args` without the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Every option of both front ends, for --help.
std::string HelpText();
std::string VersionText();

// Empty when `path` is an existing directory, else the reason it cannot be used.
std::string CheckDirectory(const std::string& path);

}  // namespace frontend
