// The interpreter's scan of whole windows of bytes (text blocks, colour
// lists by their remembered effect) must give the page that the byte steps
// give, fed a byte at a time: over the shared real art and over a mix made
// to hit the scan's edges, at page widths from 40 to 2048, fed whole, cut
// at every byte, and through the XMS page of the program's path.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ansi/ansi_machine.h"
#include "ansi/ansi_state_machine.h"
#include "ansi/interpret_ansi.h"
#include "ansi/page_sink.h"

namespace zirconia {
namespace {

using zctest::InterpretedRun;
using zctest::RenderInPieces;

constexpr uint16_t kWidths[] = {40, 79, 80, 160, 2048};

std::vector<std::string> SharedArt() {
  const std::filesystem::path folder = std::filesystem::path(ZC_SHARED_DIR) / "testdata" / "ansi";
  std::vector<std::string> texts;
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return texts;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".ans") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return texts;
}

// Text that lands on the scan's edges: runs longer than a block, a window
// and a row; colour lists short and long (past the remembered 8 bytes, and
// past a 64-byte window), reverse video and bright backgrounds; cursor
// moves, saves and erases; tabs near the right edge; control bytes drawn
// as glyphs, NUL, BS, CR, LF; escapes that are not sequences, private and
// odd sequences. `width` places the cursor near the edge of that page.
std::string HostileMix(std::mt19937& random, uint16_t width, std::size_t tokens) {
  static const char* const kColours[] = {
      "0m", "1;30m", "40m", "37m", "1m", "0;35m", "5m", "7m", "27m", "0;1;5;7;31m", "38;5;202m",
      "48;2;10;200;30m", "104m", "22;25;39;49m", "m", ";m", "1;;31m", "30;41;1;5;7;27;0;1m",
      // Lists of 7 and 8 bytes that differ only in their last digit.
      "0;1;33m", "0;1;34m", "1;31;40m", "1;31;47m"};
  static const char* const kOthers[] = {
      "C",  "5C", "999C", "D",  "3D",   "A",    "2B",   "H",   "f",   "s",        "u", "K",
      "1K", "2K", "J",    "1J", "?33h", "?33l", "?25l", "=7h", "1 q", "0;R;G;Bt", "z"};
  std::string text;
  for (std::size_t t = 0; t < tokens; ++t) {
    switch (random() % 12) {
      case 0:
      case 1:
      case 2:
        text += "\x1b[";
        text += kColours[random() % std::size(kColours)];
        break;
      case 3:
        text += "\x1b[";
        text += kOthers[random() % std::size(kOthers)];
        break;
      case 4: {  // a parameter list longer than a window
        text += "\x1b[";
        const int count = 10 + static_cast<int>(random() % 30);
        for (int p = 0; p < count; ++p) text += std::to_string(random() % 50) + ";";
        text += random() % 2 ? "m" : "C";
        break;
      }
      case 5:  // the cursor a few columns from the right edge, then a tab
        text += "\x1b[" + std::to_string(width - random() % 10) + "G";
        text += "\x1b[" + std::to_string(1 + random() % 6) + ";" +
                std::to_string(width - random() % 10) + "H\t";
        break;
      case 6: {
        static const char kControls[] = {'\r', '\n', '\b', '\t', '\0', '\x01', '\x16', '\x1f'};
        text += kControls[random() % std::size(kControls)];
        break;
      }
      case 7:  // ESC before a byte that does not make a sequence
        text += '\x1b';
        text += "7 8(cE\x05"[random() % 7];
        break;
      default: {
        static const std::size_t kLengths[] = {1, 2, 3, 15, 16, 17, 63, 64, 65, 200, 300};
        const std::size_t length = random() % 3 ? 1 + random() % 4 : kLengths[random() % 11];
        for (std::size_t k = 0; k < length; ++k) text += static_cast<char>(0x20 + random() % 0xE0);
        break;
      }
    }
  }
  return text;
}

struct MixCase {
  const char* name;
  uint32_t seed;
  const char* middle;  // between two copies of the mix
};

const MixCase kMixes[] = {
    {"mix", 1, ""},
    {"mix with a Ctrl-Z in the middle", 2, "\x1a\x1b[2Jnot text"},
};

std::string MixText(const MixCase& mix, uint16_t width) {
  std::mt19937 random(mix.seed);
  const std::string text = HostileMix(random, width, 90);
  return text + mix.middle + text;
}

TEST(ScanPath, RealArtGivesThePageOfTheByteSteps) {
  const std::vector<std::string> texts = SharedArt();
  if (texts.empty()) GTEST_SKIP() << "the shared art folder is absent";
  for (const std::string& text : texts)
    for (const uint16_t width : kWidths) {
      const InterpretedRun bytewise = RenderInPieces(text, 400, width, 1);
      EXPECT_EQ(RenderInPieces(text, 400, width, 0), bytewise) << "width " << width;
      // Short pages: the art runs into the bottom row.
      EXPECT_EQ(RenderInPieces(text, 7, width, 0), RenderInPieces(text, 7, width, 1))
          << "width " << width;
    }
}

TEST(ScanPath, HostileMixCutAnywhereGivesThePageOfTheByteSteps) {
  for (const MixCase& mix : kMixes)
    for (const uint16_t width : kWidths) {
      const std::string text = MixText(mix, width);
      const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
      const int32_t rows = 60;
      const InterpretedRun bytewise = RenderInPieces(text, rows, width, 1);
      ASSERT_EQ(RenderInPieces(text, rows, width, 0), bytewise) << mix.name << ", width " << width;
      // Every window and sequence boundary falls on a read's end somewhere.
      for (std::size_t cut = 1; cut < text.size(); ++cut) {
        zctest::PageSink sink(width, rows);
        AnsiInterpreter ansi(sink, width, rows);
        ansi.ClearPage();
        const bool ended = !ansi.Feed(bytes, cut) || !ansi.Feed(bytes + cut, text.size() - cut);
        const InterpretedRun split{sink.cells(), ansi.highWater, ansi.column,
                                   ansi.row,     ansi.attribute, ansi.state,
                                   ansi.ice,     ended,          sink.strayWrites};
        ASSERT_EQ(split, bytewise) << mix.name << ", width " << width << ", cut at " << cut;
      }
    }
}

// The program's path: the file read through DOS in blocks, the cells into
// the XMS page's row cache.
class ScanPathOnPage : public zctest::AnsiMachineTest {
 protected:
  void ExpectPageOfByteSteps(const std::string& text, uint16_t width, int32_t rows,
                             const std::string& what) {
    zctest::WriteFile(directory / "ART.ANS", text);
    const uint32_t pageBytes = static_cast<uint32_t>(rows) * width * 2;
    const XmsHandle page = FilledBlock(pageBytes, zctest::kUntouched);
    const auto found = InterpretAnsi("ART.ANS", page, width, rows);
    ASSERT_TRUE(found.has_value()) << what;
    const InterpretedRun bytewise = RenderInPieces(text, rows, width, 1);
    const std::vector<uint8_t> cells = ReadBlock(page, 0, pageBytes);
    XmsFree(page);
    EXPECT_EQ(found->highWater, bytewise.highWater) << what;
    EXPECT_EQ(found->ice, bytewise.ice) << what;
    EXPECT_TRUE(std::equal(cells.begin(), cells.end(), bytewise.cells.begin())) << what;
  }
};

TEST_F(ScanPathOnPage, RealArtAndHostileMixGiveThePageOfTheByteSteps) {
  for (const uint16_t width : kWidths) {
    for (const std::string& text : SharedArt())
      ExpectPageOfByteSteps(text, width, 300, "real art, width " + std::to_string(width));
    for (const MixCase& mix : kMixes)
      ExpectPageOfByteSteps(MixText(mix, width), width, 100,
                            std::string(mix.name) + ", width " + std::to_string(width));
  }
}

}  // namespace
}  // namespace zirconia
