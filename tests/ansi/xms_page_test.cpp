// The page the program writes into XMS through its row cache and lazy
// clears, against the page the in-memory sink gets one cell and one row at
// a time: real art, random text full of cursor moves and clears, and the
// sink driven directly. The block around the page is filled with a marker
// first, so stray writes and unwritten cells show too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "ansi/xms_page_sink.h"

namespace zirconia {
namespace {

constexpr uint8_t kMarker = 0xEE;
constexpr uint32_t kRowBytes = 160;

class XmsPage : public zctest::AnsiMachineTest {
 protected:
  // The whole block of rows + 2 rows after InterpretAnsi of `bytes`.
  std::vector<uint8_t> Interpret(const std::string& bytes, int32_t rows, int32_t& highWater) {
    return InterpretIntoBlock(bytes, rows, highWater, kMarker);
  }

  // Interprets `bytes` both ways and compares every byte of the block.
  void ExpectSamePage(const std::string& bytes, int32_t rows, const std::string& what) {
    int32_t highWater = -1;
    const std::vector<uint8_t> block = Interpret(bytes, rows, highWater);
    const zctest::ExpectedPage page = zctest::RenderPage(bytes, rows);
    std::vector<uint8_t> expected((rows + 2) * kRowBytes, kMarker);
    std::copy(page.cells.begin(), page.cells.begin() + rows * kRowBytes, expected.begin());
    ASSERT_EQ(highWater, page.highWater) << what;
    const auto [got, want] = std::mismatch(block.begin(), block.end(), expected.begin());
    ASSERT_TRUE(got == block.end())
        << what << ": first difference at row " << (got - block.begin()) / kRowBytes + 1
        << ", column " << (got - block.begin()) % kRowBytes / 2 + 1;
  }
};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(XmsPage, RealArtGivesThePageOfTheCellByCellPath) {
  const std::filesystem::path shared = zctest::SharedDir();
  if (shared.empty()) GTEST_SKIP() << "no ../shared beside the project: the real art is absent";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shared / "testdata/ansi"))
    if (entry.path().extension() == ".ans") files.push_back(entry.path());
  ASSERT_FALSE(files.empty());
  std::sort(files.begin(), files.end());
  std::string all;
  for (const auto& path : files) {
    const std::string text = ReadAll(path);
    ExpectSamePage(text, 1000, path.filename().string());
    ExpectSamePage(text, 30, path.filename().string() + " on 30 rows");
    all += text.substr(0, text.find('\x1a'));
  }
  // One after the other, past the bottom of a small page and the cache.
  ExpectSamePage(all, 1000, "all files");
  ExpectSamePage(all, 150, "all files on 150 rows");
}

// Text that jumps around the page: far down and back, saved and restored
// positions, row and page clears in changing colours, wraps and line feeds.
std::string RandomArt(std::mt19937& random, int32_t rows, std::size_t pieces) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto number = [&](int most) { return std::to_string(pick(most + 1)); };
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    switch (pick(16)) {
      case 0:
        text += "\x1b[" + number(rows + 20) + ";" + number(90) + "H";
        break;
      case 1:
        text += "\x1b[" + number(70) + "ABCD"[pick(4)];
        break;
      case 2:
        text += pick(2) ? "\x1b[s" : "\x1b[u";
        break;
      case 3:
        text += "\x1b[" + number(2) + "K";
        break;
      case 4:
        if (pick(4) == 0) text += "\x1b[" + std::string(pick(2) ? "2" : "1") + "J";
        break;
      case 5:
        text += "\x1b[0J";
        break;
      case 6:
        text += "\x1b[" + number(1) + ";3" + number(7) + ";4" + number(7) + "m";
        break;
      case 7:
        text += "\r\n";
        break;
      case 8:
        text += std::string(1, "\b\t\n\r\0\x0c"[pick(6)]);
        break;
      default:
        text += std::string(1 + pick(100), static_cast<char>(0x20 + pick(0xD0)));
        break;
    }
  }
  return text;
}

TEST_F(XmsPage, RandomTextWithCursorMovesGivesThePageOfTheCellByCellPath) {
  // A page of one row, pages near the cache size, and pages far taller than
  // the cache, where rows far apart share a cache slot.
  for (const int32_t rows : {1, 3, 63, 64, 65, 200, 1000}) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      std::mt19937 random(seed * 977 + rows);
      const std::string text = RandomArt(random, rows, 600);
      ExpectSamePage(text, rows, "rows " + std::to_string(rows) + " seed " + std::to_string(seed));
    }
  }
}

TEST_F(XmsPage, ClearsAfterManyRowsReachedGiveThePageOfTheCellByCellPath) {
  // More rows written between two clears than the sink lists one by one.
  std::string text;
  for (int round = 0; round < 3; ++round) {
    for (int r = 1; r <= 2500; r += 1 + round)
      text += "\x1b[" + std::to_string(r) + ";" + std::to_string(r % 80 + 1) + "H#";
    text += "\x1b[3" + std::to_string(round + 1) + ";4" + std::to_string(round + 4) + "m\x1b[2J";
    text += "round " + std::to_string(round) + "\r\n";
  }
  ExpectSamePage(text, 3000, "rows reached by the thousand");
}

TEST_F(XmsPage, ClearBlanksRowsWrittenAndRowsNeverReached) {
  // Rows written in one colour, the cursor parked far down and back, a
  // clear in another colour, more text, then a clear in a third colour
  // with the cursor parked at the very bottom.
  const std::string text =
      "\x1b[1;31mfirst\r\nsecond\r\nthird\x1b[s\x1b[900;10HZ\x1b[u!"
      "\x1b[0;44m\x1b[2J"
      "after\x1b[5;5Hfive\x1b[s\x1b[99999;99999H\x1b[u\x1b[K"
      "\x1b[0;32m\x1b[s\x1b[99999;1H\x1b[u\x1b[2Jlast";
  int32_t highWater = -1;
  const std::vector<uint8_t> block = Interpret(text, 1000, highWater);
  auto cell = [&block](int32_t row, int32_t column) {
    const uint32_t at = (row - 1) * kRowBytes + (column - 1) * 2;
    return std::string{static_cast<char>(block[at]), static_cast<char>(block[at + 1])};
  };
  EXPECT_EQ(highWater, 900);  // the clears do not lower it
  EXPECT_EQ(cell(1, 1), "l\x02");
  EXPECT_EQ(cell(1, 4), "t\x02");
  for (const int32_t row : {1, 2, 3, 5, 500, 900, 999, 1000})
    for (const int32_t column : {5, 10, 80}) ASSERT_EQ(cell(row, column), " \x02") << row;
  // The spare row behind the page is never written.
  EXPECT_EQ(block[1000 * kRowBytes], kMarker);
  ExpectSamePage(text, 1000, "the clear fixture");
}

TEST_F(XmsPage, SinkDrivenDirectlyKeepsTheBlockUntilTheFirstFill) {
  // Before any page fill the cells not written keep what the block held;
  // after Finish the sink goes on from the block.
  constexpr int32_t kRows = 150;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    auto pick = [&random](uint32_t n) { return random() % n; };
    const uint32_t blockBytes = (kRows + 1) * kRowBytes;
    const XmsHandle handle = FilledBlock(blockBytes, kMarker);
    zctest::PageSink memory(80, kRows);
    std::array<uint8_t, 2> lastFill = {' ', 0x07};
    {
      XmsPageSink sink(handle, 80, kRows);
      for (int op = 0; op < 400; ++op) {
        const auto row = static_cast<int32_t>(1 + pick(kRows));
        const auto column = static_cast<uint16_t>(1 + pick(80));
        const auto character = static_cast<uint8_t>(pick(256));
        const auto attribute = static_cast<uint8_t>(pick(256));
        std::vector<CellSink*> both = {&sink, &memory};
        const uint32_t kind = pick(op > 200 && seed % 2 == 0 ? 8 : 5);
        // Rows filled in the blank of the last page fill, or in another.
        const auto first = static_cast<int32_t>(1 + pick(kRows));
        const auto last = static_cast<int32_t>(first + pick(kRows - first + 1));
        if (kind == 5) lastFill = {character, attribute};
        const bool sameBlank = pick(2) == 0;
        const uint8_t fillCharacter = sameBlank ? lastFill[0] : character;
        const uint8_t fillAttribute = sameBlank ? lastFill[1] : attribute;
        const auto count = static_cast<uint16_t>(1 + pick(81 - column));
        const uint8_t text[80] = {character, attribute, 'x', 'y'};
        const bool finish = kind == 4 && pick(40) == 0;
        for (CellSink* target : both) {
          if (kind == 0) target->PutCell(column, row, character, attribute);
          if (kind == 1) target->FillRow(row, character, attribute);
          if (kind == 2) target->FillCells(column, row, count, character, attribute);
          if (kind == 3) target->PutCells(column, row, text, count, attribute);
          if (finish) target->Finish();
          if (kind == 5) target->FillPage(kRows, character, attribute);
          if (kind >= 6) target->FillRows(first, last, fillCharacter, fillAttribute);
        }
      }
      sink.Finish();
    }
    // The in-memory page starts as the same marker as the block.
    static_assert(zctest::kUntouched == kMarker);
    ASSERT_EQ(ReadBlock(handle, 0, blockBytes), memory.cells()) << "seed " << seed;
    XmsFree(handle);
  }
}

}  // namespace
}  // namespace zirconia
