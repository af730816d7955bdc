// The status fields and the activity light, drawn with PutText and direct
// cell stores over the main screen image.
#include "shell/status_line.h"

#include <array>
#include <string>
#include <string_view>

#include "graphics/display_modes.h"
#include "platform/pc.h"
#include "shell/file_table.h"
#include "shell/names.h"
#include "shell/program_state.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

constexpr std::array<std::string_view, 5> kBinModeNames = {"80x25 ", "80x50 ", "160x25", "160x50",
                                                           "Auto  "};
constexpr std::array<std::string_view, 3> kIceModeNames = {"Auto", "iCE", "Blink"};
constexpr uint16_t kActivityLightOffset = 3388;  // row 22, column 15
constexpr uint8_t kUpperHalfBlock = 0xDF;
// The dotted rule in the keys box (row 21, columns 5-29).
constexpr uint16_t kRuleColumn = 5;
constexpr uint16_t kRuleRow = 21;
constexpr std::size_t kRuleWidth = 25;
constexpr char kRuleDot = '\xFA';

// Over the keys box's rule: how much of the directory the list holds, when
// it could not hold all of it; the rule as drawn otherwise.
void DrawListCut() {
  const DirectoryEntryCount count = LastScanCount();
  std::string note;
  if (count.found > count.kept)
    note = "first " + std::to_string(count.kept) + " of " + std::to_string(count.found);
  const uint8_t* text = platform::TextMemory();
  const uint8_t ruleAttribute = text[((kRuleRow - 1) * 80 + kRuleColumn + kRuleWidth - 2) * 2 + 1];
  PutText(std::string(kRuleWidth, kRuleDot), kRuleColumn, kRuleRow, ruleAttribute);
  PutData(note.substr(0, kRuleWidth - 1), kRuleColumn, kRuleRow, 0x0E);
}

std::string Attribute(uint8_t attribute) {
  return std::string{kSetAttribute, static_cast<char>(attribute)};
}

}  // namespace

void DrawStatusFields(const ProgramState& state) {
  const SelectorState& selector = state.selector;
  std::string_view search = selector.SearchText.View();
  std::string field = Attribute(0x0C) + "[" + std::string(search.size(), kSkipCell) +
                      Attribute(0x06) + std::string(kSearchTextLimit - search.size(), '.') +
                      Attribute(0x0C) + "]";
  PutText(field, 3, 1, 0x07);
  // The typed text is data: a typed 13h or 14h shows as its glyph.
  PutData(search, 4, 1, 0x0E);
  const ViewSettings& settings = selector.session.settings;
  PutText(PadText(DisplayModeName(static_cast<DisplayMode>(settings.textMode)), 15, ' '), 13, 24,
          0x06);
  PutText(PadText(settings.load == LoadMode::Fast ? "Fast" : "Big ", 9, ' '), 42, 24, 0x06);
  PutText(PadText(kBinModeNames[static_cast<std::size_t>(settings.binMode)], 10, ' '), 65, 24,
          0x06);
  PutText(PadText(kIceModeNames[static_cast<std::size_t>(settings.ice)], 10, ' '), 65, 25, 0x06);
  DrawListCut();
}

void ShowActivity(bool ready) {
  uint8_t* text = platform::TextMemory();
  text[kActivityLightOffset] = kUpperHalfBlock;
  text[kActivityLightOffset + 1] = ready ? 0x02 : 0x04;
}

}  // namespace zirconia
