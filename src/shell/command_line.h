// The program's command tail, read from its segment prefix (INT 21h AH=62h,
// the tail at offset 80h). It holds settings as `key=value` words and at
// most one file name, quoted when it has spaces:
//
//   text-mode=80x25|80x50  bin-mode=80x25|80x50|160x25|160x50|auto
//   load=fast|big  ice=auto|ice|blink  list=window|full
//   sort=name|title|author|group|date|size (with -desc: descending)
//
// A word that is not a known setting is taken as the file to open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/program_state.h"

namespace zirconia {

struct CommandLine {
  std::string startFile;  // the file or archive to open at once, or empty
};

// Reads the tail, applying its settings to `selector`.
CommandLine ReadCommandLine(SelectorState& selector);

// The tail's words, split at spaces outside double quotes (quotes dropped).
std::vector<std::string> CommandWords(std::string_view tail);

// At a normal end: the settings of `selector` left as `key=value` words in
// the command tail, where the front end reads them after the run.
void LeaveSettings(const SelectorState& selector);

// Applies one `key=value` setting; false when it is not one.
bool ApplySetting(SelectorState& selector, std::string_view key, std::string_view value);

}  // namespace zirconia
