// Test support: archives made for a test by tools nobody here wrote
// (Python's zipfile and tarfile, and the Debian tools zip, 7z and lha when
// installed), in a test's temporary directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process_spawner.h"

namespace zctest {

// True when `tool` can be run from the PATH.
inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a Python 3 script in `directory`; true when it succeeds.
inline bool RunPython(const std::filesystem::path& directory, const std::string& script) {
  std::filesystem::path file = directory / "make_archive.py";
  WriteFile(file, script);
  std::string command = "cd '" + directory.string() + "' && python3 '" + file.string() + "'";
  bool ok = std::system(command.c_str()) == 0;
  std::filesystem::remove(file);
  return ok;
}

// Runs a shell command in `directory`; true when it succeeds.
inline bool RunIn(const std::filesystem::path& directory, const std::string& command) {
  std::string line = "cd '" + directory.string() + "' && { " + command + "; } >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

}  // namespace zctest
