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
  // FILE instead of DIR: its directory is DIR, and the program opens it.
  std::string startFile;
  // The program's settings given on the command line, as `key=value` words
  // of its command tail, in the order given.
  std::vector<std::string> programSettings;
  // The settings file (settings_file.h): -1 the front end's default (the
  // window uses it, a headless run does not), 0 off, 1 on.
  int settingsFile = -1;
  // Where the front end puts the settings the program left at its end.
  std::vector<std::string>* settingsAtExit = nullptr;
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

// When DIR names a regular file: DIR becomes its directory and the file
// the one to open. Then the program's command tail from the settings and
// that file's name (in CP437, quoted).
void SplitStartFile(FrontendOptions& options);
std::string CommandTailOf(const FrontendOptions& options);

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
