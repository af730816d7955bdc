// Reading and writing the settings file; the settings the program leaves.
#include "frontend/settings_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos.h"
#include "platform/machine.h"

namespace frontend {
namespace {

struct Known {
  const char* key;
  std::vector<std::string> values;
};

const std::vector<Known>& KnownSettings() {
  static const std::vector<Known> known = {
      {"text-mode", {"80x25", "80x50"}},
      {"bin-mode", {"80x25", "80x50", "160x25", "160x50", "auto"}},
      {"load", {"fast", "big"}},
      {"ice", {"auto", "ice", "blink"}},
      {"baud",
       {"off", "300", "1200", "2400", "9600", "14400", "19200", "28800", "38400", "57600",
        "115200"}},
      {"list", {"window", "full"}},
      {"sort",
       {"name", "title", "author", "group", "date", "size", "name-desc", "title-desc",
        "author-desc", "group-desc", "date-desc", "size-desc"}},
  };
  return known;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

constexpr std::size_t kFileLimit = 64 * 1024;

}  // namespace

bool IsValidSetting(const std::string& key, const std::string& value) {
  for (const Known& known : KnownSettings())
    if (key == known.key)
      return std::find(known.values.begin(), known.values.end(), value) != known.values.end();
  return false;
}

std::string SettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return (base / "zirconia" / "settings").string();
}

std::vector<std::string> ReadSettingsFile(const std::string& path, std::string& warning) {
  warning.clear();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  auto damaged = [&](const std::string& why) {
    warning = "settings file " + path + ": " + why + "; using the defaults";
    return std::vector<std::string>{};
  };
  if (!std::filesystem::is_regular_file(path, error)) return damaged("not a regular file");
  if (std::filesystem::file_size(path, error) > kFileLimit) return damaged("too large");
  std::ifstream file(path, std::ios::binary);
  if (!file) return damaged("cannot be read");
  std::vector<std::string> settings;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const std::string text = Trimmed(line.substr(0, line.find('#')));
    if (text.empty()) continue;
    const std::size_t equals = text.find('=');
    const std::string at = "line " + std::to_string(number);
    if (equals == std::string::npos) return damaged(at + " is not key = value");
    const std::string key = Trimmed(text.substr(0, equals));
    const std::string value = Trimmed(text.substr(equals + 1));
    if (!IsValidSetting(key, value)) return damaged(at + ": no setting " + key + " = " + value);
    settings.push_back(key + "=" + value);
  }
  if (file.bad()) return damaged("cannot be read");
  return settings;
}

bool WriteSettingsFile(const std::string& path, const std::vector<std::string>& settings,
                       std::string& error) {
  std::error_code problem;
  const std::filesystem::path target(path);
  std::filesystem::create_directories(target.parent_path(), problem);
  if (problem) {
    error = problem.message();
    return false;
  }
  std::ostringstream text;
  text << "# zirconia's settings, written at the end of each run\n";
  for (const std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    text << setting.substr(0, equals) << " = " << setting.substr(equals + 1) << "\n";
  }
  // Written beside it and renamed over it: never a half-written file.
  const std::filesystem::path temporary = target.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text.str();
    if (!out.flush()) {
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::filesystem::rename(temporary, target, problem);
  if (problem) {
    error = problem.message();
    std::filesystem::remove(temporary, problem);
    return false;
  }
  return true;
}

std::vector<std::string> SettingsLeftByProgram(const platform::Machine& machine) {
  const uint8_t* psp =
      const_cast<platform::Machine&>(machine).Ram() + (uint32_t{platform::Dos::kPspSegment} << 4);
  const std::size_t length = std::min<std::size_t>(psp[0x80], platform::Dos::kCommandTailLimit);
  std::istringstream words(std::string(reinterpret_cast<const char*>(psp + 0x81), length));
  std::vector<std::string> settings;
  for (std::string word; words >> word;) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) continue;
    if (IsValidSetting(word.substr(0, equals), word.substr(equals + 1))) settings.push_back(word);
  }
  return settings;
}

}  // namespace frontend
