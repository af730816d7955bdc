// Reading the command tail and its settings.
#include "shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "ansi/playback.h"
#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint16_t kTailOffset = 0x80;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The playback rate as the settings write it: off or the number.
std::string BaudWord(uint32_t baud) {
  return baud == 0 ? "off" : std::to_string(baud);
}

// The index of `value` among `names`, or -1.
template <std::size_t N>
int IndexOf(std::string_view value, const std::string_view (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == value) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::vector<std::string> CommandWords(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

bool ApplySetting(SelectorState& selector, std::string_view key, std::string_view rawValue) {
  const std::string value = Lower(rawValue);
  ViewSettings& settings = selector.session.settings;
  static constexpr std::string_view kTextModes[] = {"80x25", "80x50"};
  static constexpr std::string_view kBinModes[] = {"80x25", "80x50", "160x25", "160x50", "auto"};
  static constexpr std::string_view kLoads[] = {"fast", "big"};
  static constexpr std::string_view kIce[] = {"auto", "ice", "blink"};
  static constexpr std::string_view kLists[] = {"window", "full"};
  static constexpr std::string_view kSorts[] = {"name", "title", "author", "group", "date", "size"};
  int index = -1;
  if (key == "text-mode" && (index = IndexOf(value, kTextModes)) >= 0) {
    settings.textMode = static_cast<TextMode>(index);
  } else if (key == "bin-mode" && (index = IndexOf(value, kBinModes)) >= 0) {
    settings.binMode = static_cast<BinMode>(index);
  } else if (key == "load" && (index = IndexOf(value, kLoads)) >= 0) {
    settings.load = static_cast<LoadMode>(index);
  } else if (key == "ice" && (index = IndexOf(value, kIce)) >= 0) {
    settings.ice = static_cast<IceChoice>(index);
  } else if (key == "baud") {
    const auto* rate = std::find_if(kBaudRates.begin(), kBaudRates.end(),
                                    [&](uint32_t baud) { return BaudWord(baud) == value; });
    if (rate == kBaudRates.end()) return false;
    settings.baud = *rate;
  } else if (key == "list" && (index = IndexOf(value, kLists)) >= 0) {
    selector.FullList = index == 1;
  } else if (key == "sort") {
    std::string_view column = value;
    const bool descending = column.ends_with("-desc");
    if (descending) column.remove_suffix(5);
    if ((index = IndexOf(column, kSorts)) < 0) return false;
    selector.Sorted = true;
    selector.Sort = static_cast<SortColumn>(index);
    selector.Descending = descending;
  } else {
    return false;
  }
  return true;
}

void LeaveSettings(const SelectorState& selector) {
  const ViewSettings& settings = selector.session.settings;
  static constexpr std::string_view kTextModes[] = {"80x25", "80x50"};
  static constexpr std::string_view kBinModes[] = {"80x25", "80x50", "160x25", "160x50", "auto"};
  static constexpr std::string_view kLoads[] = {"fast", "big"};
  static constexpr std::string_view kIce[] = {"auto", "ice", "blink"};
  static constexpr std::string_view kSorts[] = {"name", "title", "author", "group", "date", "size"};
  std::string tail = "text-mode=" + std::string(kTextModes[static_cast<int>(settings.textMode)]) +
                     " bin-mode=" + std::string(kBinModes[static_cast<int>(settings.binMode)]) +
                     " load=" + std::string(kLoads[static_cast<int>(settings.load)]) +
                     " ice=" + std::string(kIce[static_cast<int>(settings.ice)]) +
                     " baud=" + BaudWord(settings.baud) +
                     " list=" + (selector.FullList ? "full" : "window");
  if (selector.Sorted)
    tail += " sort=" + std::string(kSorts[static_cast<int>(selector.Sort)]) +
            (selector.Descending ? "-desc" : "");
  platform::Registers regs;
  regs.set_ah(0x62);
  platform::Interrupt(0x21, regs);
  if (regs.bx == 0) return;
  const auto length = static_cast<uint8_t>(std::min<std::size_t>(tail.size(), 126));
  platform::MemWrite(platform::FarPtr{kTailOffset, regs.bx}, length);
  for (uint16_t i = 0; i < length; ++i)
    platform::MemWrite(platform::FarPtr{static_cast<uint16_t>(kTailOffset + 1 + i), regs.bx},
                       static_cast<uint8_t>(tail[i]));
  platform::MemWrite(platform::FarPtr{static_cast<uint16_t>(kTailOffset + 1 + length), regs.bx},
                     0x0D);
}

CommandLine ReadCommandLine(SelectorState& selector) {
  platform::Registers regs;
  regs.set_ah(0x62);
  platform::Interrupt(0x21, regs);
  CommandLine line;
  if (regs.bx == 0) return line;
  const platform::FarPtr tailAt{kTailOffset, regs.bx};
  const uint8_t length = std::min<uint8_t>(platform::MemRead(tailAt), 126);
  std::string tail;
  for (uint16_t i = 0; i < length; ++i)
    tail.push_back(static_cast<char>(
        platform::MemRead(platform::FarPtr{static_cast<uint16_t>(kTailOffset + 1 + i), regs.bx})));
  for (const std::string& word : CommandWords(tail)) {
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos &&
        ApplySetting(selector, Lower(std::string_view(word).substr(0, equals)),
                     std::string_view(word).substr(equals + 1)))
      continue;
    line.startFile = word;
  }
  return line;
}

}  // namespace zirconia
