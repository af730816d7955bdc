// The interpreter gives the same page however its input is cut into reads:
// real art from others, generated sequences of every kind cut at every
// byte, and pages wider than the interpreter gathers text for.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ansi/ansi_state_machine.h"
#include "ansi/page_sink.h"

namespace zirconia {
namespace {

using zctest::CountPieceMismatches;
using zctest::RenderInPieces;

TEST(FeedPieces, RealArtGivesOnePageHoweverItIsRead) {
  const std::filesystem::path folder = std::filesystem::path(ZC_SHARED_DIR) / "testdata" / "ansi";
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error))
    GTEST_SKIP() << "the shared art folder " << folder << " is absent";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++files;
    // The Fast page, and a short odd-width one where the art wraps and
    // runs into the bottom.
    EXPECT_EQ(CountPieceMismatches(text, 1000, 80), 0) << entry.path();
    EXPECT_EQ(CountPieceMismatches(text, 23, 37), 0) << entry.path();
  }
  EXPECT_GT(files, 0);
}

// Text made of the pieces the parser tells apart: sequences with digits,
// separators, left-out and huge parameters, private markers,
// intermediates, stray bytes inside, every final byte class, text runs and
// control bytes.
std::string RandomArt(std::mt19937& random, std::size_t tokens) {
  static const char* const kFinals = "mmmmCCHfABDJKsuhlz@~";
  static const char* const kInner = "0123456789;:;?=<> !/\x7f\x80\x05\x1b";
  std::string text;
  for (std::size_t t = 0; t < tokens; ++t) {
    switch (random() % 8) {
      case 0:
      case 1:
      case 2: {  // a well-formed sequence
        text += "\x1b[";
        const int params = static_cast<int>(random() % 5);
        for (int p = 0; p < params; ++p) {
          if (p > 0) text += ';';
          if (random() % 6 != 0)
            text += std::to_string(random() % (random() % 8 == 0 ? 99999 : 110));
        }
        text += kFinals[random() % 20];
        break;
      }
      case 3: {  // a sequence of any inner bytes, maybe cut off
        text += "\x1b[";
        const int inner = static_cast<int>(random() % 24);
        for (int k = 0; k < inner; ++k) text += kInner[random() % 23];
        if (random() % 4 != 0) text += kFinals[random() % 20];
        break;
      }
      case 4:  // an escape without its bracket, or a control string
        text += '\x1b';
        if (random() % 3 == 0) {
          static const char kEnds[][3] = {"\x1b\\", "\x07", "\x1b", "x"};
          text += "P]X^_"[random() % 5];
          text += std::string(random() % 12, static_cast<char>(0x20 + random() % 0x60));
          text += kEnds[random() % 4];
        } else {
          text += static_cast<char>(random());
        }
        break;
      case 5: {  // controls
        static const char kControls[] = {0, 8, 9, 10, 12, 13, 10, 13};
        text += kControls[random() % 8];
        break;
      }
      default:  // a text run
        text += std::string(1 + random() % (random() % 6 == 0 ? 300 : 6),
                            static_cast<char>(0x20 + random() % 0xE0));
        break;
    }
  }
  if (random() % 4 == 0) text += "\x1a tail \x1b[2J";
  return text;
}

TEST(FeedPieces, GeneratedSequencesGiveOnePageHoweverTheyAreRead) {
  std::mt19937 random(1127);
  // 300 cells is more than the interpreter gathers in one go.
  const uint16_t widths[] = {80, 80, 1, 7, 132, 300};
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomArt(random, 60);
    const uint16_t width = widths[random() % 6];
    const auto rows = static_cast<int32_t>(1 + random() % 40);
    ASSERT_EQ(CountPieceMismatches(text, rows, width), 0) << "round " << round;
  }
}

TEST(FeedPieces, CutAtEveryByteGivesThePageOfTheWholeText) {
  std::mt19937 random(29);
  for (int round = 0; round < 12; ++round) {
    const std::string text = RandomArt(random, 40);
    const auto whole = RenderInPieces(text, 30, 80, 0);
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
      zctest::PageSink sink(80, 30);
      AnsiInterpreter ansi(sink, 80, 30);
      ansi.ClearPage();
      const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
      const bool ended = !ansi.Feed(bytes, cut) || !ansi.Feed(bytes + cut, text.size() - cut);
      const zctest::InterpretedRun split{sink.cells(), ansi.highWater, ansi.column,
                                         ansi.row,     ansi.attribute, ansi.state,
                                         ansi.ice,     ended,          sink.strayWrites};
      ASSERT_EQ(split, whole) << "round " << round << ", cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace zirconia
