// The settings that stay from one run to the next: one `key = value` a
// line in $XDG_CONFIG_HOME/zirconia/settings (~/.config when it is unset),
// '#' starting a comment. The keys are the program's settings (text-mode,
// bin-mode, load, ice, list, sort) with the values their options take.
//
// The program hands its settings back the way it got them: at a normal
// exit it leaves them as `key=value` words in its command tail (segment
// prefix 0600h, offset 80h), which the front end reads once the run ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {
class Machine;
}

namespace frontend {

// The settings file's path, or empty when neither XDG_CONFIG_HOME nor HOME
// is set.
std::string SettingsPath();

// The file's settings as `key=value` words; none when it does not exist.
// A damaged file gives none and `warning` one line saying why.
std::vector<std::string> ReadSettingsFile(const std::string& path, std::string& warning);

// Writes `settings` (`key=value` words) to the file, creating its
// directory; false with `error` set when it cannot.
bool WriteSettingsFile(const std::string& path, const std::vector<std::string>& settings,
                       std::string& error);

// True when `key=value` is a setting with a valid value.
bool IsValidSetting(const std::string& key, const std::string& value);

// The valid `key=value` words the program left in its command tail.
std::vector<std::string> SettingsLeftByProgram(const platform::Machine& machine);

}  // namespace frontend
