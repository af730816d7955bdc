// Command-line parsing: one table entry per option, each with its own
// value check, so every refusal names the option and what was wrong.
#include "frontend/options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <type_traits>

#include "frontend/render_command.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/long_names.h"

namespace frontend {
namespace {

constexpr const char* kVersion = "0.1.0";

std::optional<int64_t> ParseNumber(const std::string& text, int64_t low, int64_t high) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<bool> ParseOnOff(const std::string& text) {
  if (text == "on") return true;
  if (text == "off") return false;
  return std::nullopt;
}

// "100,101,103": hexadecimal VBE mode numbers, an optional 0x each; an empty
// list is allowed (a VBE BIOS without modes).
std::optional<std::vector<uint16_t>> ParseModeList(const std::string& text) {
  std::vector<uint16_t> modes;
  if (text.empty()) return modes;
  std::stringstream items(text);
  for (std::string item; std::getline(items, item, ',');) {
    if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) item.erase(0, 2);
    if (item.empty() || item.size() > 4) return std::nullopt;
    uint32_t value = 0;
    for (char c : item) {
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    modes.push_back(static_cast<uint16_t>(value));
  }
  if (text.back() == ',') return std::nullopt;
  return modes;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

// An option: its name, whether it takes a value, and what it does with it.
// `apply` returns an empty string or the reason the value is refused.
struct OptionRule {
  const char* name;
  bool takesValue;
  std::function<std::string(FrontendOptions&, const std::string&)> apply;
};

// A setting of the program: one of `values`, passed on as `key=value`.
OptionRule Setting(const char* name, const char* key, std::vector<std::string> values) {
  return {name, true, [key, values](FrontendOptions& o, const std::string& v) {
            if (std::find(values.begin(), values.end(), v) == values.end()) {
              std::string allowed;
              for (const std::string& value : values)
                allowed += (allowed.empty() ? "" : "|") + value;
              return "must be " + allowed;
            }
            o.programSettings.push_back(std::string(key) + "=" + v);
            return std::string();
          }};
}

// The struct that holds a field: the options themselves or their machine.
template <typename Owner>
Owner& HolderOf(FrontendOptions& o) {
  if constexpr (std::is_same_v<Owner, platform::MachineConfig>) {
    return o.machine;
  } else {
    return o;
  }
}

// A switch without a value.
OptionRule Flag(const char* name, bool FrontendOptions::*field) {
  return {name, false, [field](FrontendOptions& o, const std::string&) {
            o.*field = true;
            return std::string();
          }};
}

// A non-empty text such as a file name.
OptionRule Text(const char* name, std::string FrontendOptions::*field, const char* refusal) {
  return {name, true, [field, refusal](FrontendOptions& o, const std::string& v) {
            o.*field = v;
            return v.empty() ? std::string(refusal) : std::string();
          }};
}

template <typename Owner>
OptionRule OnOff(const char* name, bool Owner::*field) {
  return {name, true, [field](FrontendOptions& o, const std::string& v) {
            std::optional<bool> on = ParseOnOff(v);
            if (!on) return std::string("must be on or off");
            HolderOf<Owner>(o).*field = *on;
            return std::string();
          }};
}

// A decimal number from `low` to `high`.
template <typename Owner, typename Value>
OptionRule Number(const char* name, Value Owner::*field, int64_t low, int64_t high,
                  const char* refusal) {
  return {name, true, [field, low, high, refusal](FrontendOptions& o, const std::string& v) {
            std::optional<int64_t> number = ParseNumber(v, low, high);
            if (!number) return std::string(refusal);
            HolderOf<Owner>(o).*field = static_cast<Value>(*number);
            return std::string();
          }};
}

const std::vector<OptionRule>& Options() {
  using O = FrontendOptions;
  using M = platform::MachineConfig;
  static const std::vector<OptionRule> kOptions = {
      Flag("--help", &O::help),
      Flag("--version", &O::version),
      Flag("--headless", &O::headless),
      {"--keys", true,
       [](O& o, const std::string& v) {
         o.keyScript += v + "\n";
         o.keyScriptGiven = true;
         return std::string();
       }},
      {"--keys-file", true,
       [](O& o, const std::string& v) {
         std::string text;
         if (!ReadWholeFile(v, text)) return "cannot read key script file " + v;
         o.keyScript += text + "\n";
         o.keyScriptGiven = true;
         return std::string();
       }},
      Text("--dump-at-exit", &O::dumpAtExit, "needs a file name"),
      Text("--shot-at-exit", &O::shotAtExit, "needs a file name"),
      {"--rows", true,
       [](O& o, const std::string& v) {
         if (v != "25" && v != "50") return std::string("must be 25 or 50");
         o.machine.rows = v == "25" ? 25 : 50;
         return std::string();
       }},
      Number("--xms", &M::xmsKb, 0, 65535, "must be a number of KB from 0 to 65535"),
      OnOff("--vesa", &M::vesa),
      {"--vesa-modes", true,
       [](O& o, const std::string& v) {
         std::optional<std::vector<uint16_t>> modes = ParseModeList(v);
         if (!modes) return std::string("must be hexadecimal mode numbers separated by commas");
         o.machine.vesaModes = *modes;
         return std::string();
       }},
      OnOff("--direct-colour", &O::directColour),
      Number("--granularity", &M::granularityKb, 1, 64, "must be a number of KB from 1 to 64"),
      OnOff("--vesa-window-b", &M::vesaWindowB),
      OnOff("--lfn", &M::longNames),
      {"--settings", true,
       [](O& o, const std::string& v) {
         if (v != "on" && v != "off") return std::string("must be on or off");
         o.settingsFile = v == "on" ? 1 : 0;
         return std::string();
       }},
      {"--no-settings", false,
       [](O& o, const std::string&) {
         o.settingsFile = 0;
         return std::string();
       }},
      Setting("--text-mode", "text-mode", {"80x25", "80x50"}),
      Setting("--bin-mode", "bin-mode", {"80x25", "80x50", "160x25", "160x50", "auto"}),
      Setting("--load", "load", {"fast", "big"}),
      Setting("--ice", "ice", {"auto", "ice", "blink"}),
      Setting("--baud", "baud",
              {"off", "300", "1200", "2400", "9600", "14400", "19200", "28800", "38400", "57600",
               "115200"}),
      Setting("--list", "list", {"window", "full"}),
      Setting("--sort", "sort",
              {"name", "title", "author", "group", "date", "size", "name-desc", "title-desc",
               "author-desc", "group-desc", "date-desc", "size-desc"}),
      {"--mouse", true,
       [](O& o, const std::string& v) {
         if (v == "off") {
           o.machine.mouse = false;
           return std::string();
         }
         std::size_t colon = v.find(':');
         std::optional<int64_t> buttons =
             colon == std::string::npos ? std::nullopt : ParseNumber(v.substr(0, colon), 1, 3);
         std::optional<int64_t> type =
             colon == std::string::npos ? std::nullopt : ParseNumber(v.substr(colon + 1), 1, 5);
         if (!buttons || !type)
           return std::string("must be off or BUTTONS:TYPE (buttons 1 to 3, type 1 to 5)");
         o.machine.mouse = true;
         o.machine.mouseButtons = static_cast<uint16_t>(*buttons);
         o.machine.mouseType = static_cast<uint8_t>(*type);
         return std::string();
       }},
      Number("--seed", &M::seed, 0, 0xFFFFFFFF, "must be a number from 0 to 4294967295"),
      OnOff("--typematic", &O::typematic),
      Number("--stall-limit", &O::stallLimitSeconds, 1, 86400,
             "must be a number of seconds from 1 to 86400"),
      Number("--wall-limit", &O::wallLimitSeconds, 1, 86400,
             "must be a number of seconds from 1 to 86400"),
      Number("--scale", &O::scale, 1, 16, "must be a number from 1 to 16"),
      Flag("--fullscreen", &O::fullscreen),
      {"--dots", true,
       [](O& o, const std::string& v) {
         if (v != "8" && v != "9") return std::string("must be 8 or 9");
         o.machine.textDots = v == "8" ? 8 : 9;
         return std::string();
       }},
      Text("--frame-log", &O::frameLog, "needs a file name"),
      Text("--program", &O::program, "needs a name"),
  };
  return kOptions;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  bool directoryGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      if (directoryGiven) {
        parsed.error =
            "more than one directory given (" + parsed.options.directory + ", " + arg + ")";
        return parsed;
      }
      parsed.options.directory = arg;
      directoryGiven = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> value;
    if (std::size_t equals = arg.find('='); equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const OptionRule* rule = nullptr;
    for (const OptionRule& candidate : Options())
      if (name == candidate.name) rule = &candidate;
    if (rule == nullptr) {
      parsed.error = "unknown option " + name + " (try --help)";
      return parsed;
    }
    if (!rule->takesValue && value) {
      parsed.error = name + " takes no value";
      return parsed;
    }
    if (rule->takesValue && !value) {
      if (i + 1 >= args.size()) {
        parsed.error = name + " needs a value";
        return parsed;
      }
      value = args[++i];
    }
    std::string reason = rule->apply(parsed.options, value.value_or(""));
    if (!reason.empty()) {
      parsed.error = name + ": " + reason;
      return parsed;
    }
  }
  if (!parsed.options.directColour) {
    std::erase_if(parsed.options.machine.vesaModes,
                  [](uint16_t mode) { return mode >= 0x110 && mode <= 0x123; });
  }
  return parsed;
}

std::string HelpText() {
  return R"(Usage: zirconia [options] [DIR | FILE]
       zirconia render [options] PATH...

Shows the text art and pictures in DIR (default: the current directory) on
an emulated VGA PC, in a window or headless. FILE opens its directory with
it highlighted and opens it at once (an archive is entered); Esc from that
view goes back to the list.

General:
  --help                   print this text and exit
  --version                print the version and exit
  --headless               run without a display: virtual clock, key script, captures
  --dump-at-exit FILE      write the text screen left at the end (UTF-8) to FILE
  --shot-at-exit FILE      write the screen left at the end as a PNG to FILE

The program's settings (both front ends):
  --text-mode 80x25|80x50  text mode of the ANSI viewer and the full-screen list (Alt-F2)
  --bin-mode 80x25|80x50|160x25|160x50|auto
                           view of binary text art (Alt-F3)
  --load fast|big          ANSI load (Alt-F4)
  --ice auto|ice|blink     iCE mode (Alt-F5)
  --baud N|off             play ANSI pieces as they arrive at N baud: 300, 1200, 2400,
                           9600, 14400, 19200, 28800, 38400, 57600 or 115200 (Alt-F6)
  --list window|full       the six-row window or the full-screen list (F2)
  --sort COLUMN[-desc]     sort the full-screen list by name, title, author, group,
                           date or size (F3), -desc for descending (Shift-F3)

Emulated PC (both front ends):
  --rows 25|50             rows of the user's text screen at start (default 25)
  --xms KB                 XMS memory in KB, 0 = no XMS driver (default 16384, at most 65535)
  --vesa on|off            VBE functions in the video BIOS (default on)
  --vesa-modes LIST        VBE modes offered, hexadecimal (default 100,101,103,105,107
                           and the direct-colour 110 to 11B and 120 to 123)
  --direct-colour on|off   offer the direct-colour VBE modes (default on); off
                           shows RGB pictures in 256 colours
  --granularity KB         VBE window granularity, 1 to 64 (default 64)
  --vesa-window-b on|off   VBE window B can be positioned (default on)
  --mouse off|BUTTONS:TYPE mouse driver (default 2:4; 1 to 3 buttons; types 1 bus,
                           2 serial, 3 InPort, 4 PS/2, 5 HP)
  --settings on|off        read the settings file at start and write it at a normal
                           exit ($XDG_CONFIG_HOME/zirconia/settings; default on in
                           the window, off headless); options win for the run
  --no-settings            neither read nor write the settings file
  --lfn on|off             DOS's long-file-name services, INT 21h 71xxh (default on;
                           off: 8.3 names only)
  --seed N                 seed of the random source (default 1)
  --dots 8|9               character cell width a text mode set programs
                           (default 9: 720x400 text, 8: 640x400)

Headless:
  --keys SCRIPT            key script (see below); may be given more than once
  --keys-file FILE         key script from a file; '#' starts a comment
  --typematic on|off       held keys repeat at the keyboard's typematic rate (default on)
  --stall-limit SECONDS    virtual seconds a run may go on while the script cannot
                           advance (used up, or at idle) before exit 124 (default 60)
  --wall-limit SECONDS     real seconds a run may go on without the script
                           advancing before exit 124 (default 120)

Window:
  --scale N                open the window N (1 to 16) times a 400-line text screen
                           (default: the largest 4:3 area that fits the desktop)
  --fullscreen             start in full screen
  --frame-log FILE         write a line per frame presented to FILE: frame number,
                           real microseconds when it was taken up and when shown,
                           1 if drawn or 0 if the screen was unchanged
  The window keeps its size when the mode changes; each mode is shown at its
  monitor aspect (1280x1024 at 5:4, the others at 4:3) with every scan line
  the same whole number of screen lines. It needs DISPLAY or WAYLAND_DISPLAY;
  with no display answering it ends at once with exit code 1.
  In the window, Ctrl+Alt+G releases or takes back the keyboard grab and
  Ctrl+Alt+F toggles full screen; closing the window ends the run with exit code 0.
  Ctrl+Alt+S saves the screen and Ctrl+Alt+P the whole piece as PNG in
  $XDG_PICTURES_DIR (or the home directory), in the window and headless.

)" + RenderOptionsHelp() +
         R"(
Key script: tokens separated by white space, played against virtual time
(one frame = 1/70 s):
  Esc Enter Backspace Tab Space Up Down Left Right Home End PgUp PgDn Ins Del
  F1..F12, letters, digits, with Alt- Ctrl- Shift- prefixes (Alt-F2, Ctrl-Break)
                           press; release one frame later; go on after that frame
  "text"                   type each character as one key (Shift where needed;
                           \" and \\ inside for a quote and a backslash)
  hold:KEY:N               key down now, up after N frames; go on after them
  down:KEY  up:KEY         one make or one break
  wait:N                   let N frames pass
  idle                     wait until the program blocks on an empty keyboard
  shot:FILE.png            PNG of the display now, at the mode's own resolution
  dump:FILE                the visible text screen as UTF-8, one line per row
                           (in a graphics mode, one line naming the mode)
  attrs:FILE               the visible attributes, two hex digits per cell
  Capture paths are relative to the working directory, not DIR.

Exit codes: the program's own; 1 when no display can be opened; 2 for a bad
command line, directory or key script; 123 when a capture (shot:, dump:,
attrs:, --dump-at-exit, --shot-at-exit) cannot be written, which ends the
run; 124 when a watchdog ends a run that makes no progress; 125 when the
key script is used up and the program waits for a key.
)";
}

std::string VersionText() {
  return std::string("zirconia ") + kVersion + "\n";
}

void SplitStartFile(FrontendOptions& options) {
  struct stat info {};
  if (stat(options.directory.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const std::filesystem::path file(options.directory);
  options.startFile = file.filename().string();
  options.directory = file.has_parent_path() ? file.parent_path().string() : ".";
}

std::string CommandTailOf(const FrontendOptions& options) {
  std::string tail;
  // Each key once, with the last value given: the tail has little room.
  const std::vector<std::string>& given = options.programSettings;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const std::string key = given[i].substr(0, given[i].find('=') + 1);
    bool later = false;
    for (std::size_t k = i + 1; k < given.size(); ++k) later |= given[k].starts_with(key);
    if (!later) tail += (tail.empty() ? "" : " ") + given[i];
  }
  if (!options.startFile.empty()) {
    // The name as the program's list shows it: its long name, or with the
    // long-name services off, its 8.3 form.
    bool replaced = false;
    std::string name = platform::LongNameOf(options.startFile, replaced);
    if (!options.machine.longNames) {
      std::optional<std::string> fit = platform::FitDosName(options.startFile);
      name = fit ? *fit : platform::MakeDosAlias(options.startFile, 1);
    }
    tail += (tail.empty() ? "\"" : " \"") + name + "\"";
  }
  return tail;
}

std::string CheckDirectory(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return "directory " + path + " does not exist";
    return "cannot use directory " + path + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return path + " is not a directory";
  // The program lists it and opens its files: it must be searchable and readable.
  if (access(path.c_str(), R_OK | X_OK) != 0)
    return "cannot enter directory " + path + ": " + std::strerror(errno);
  return std::string();
}

}  // namespace frontend
