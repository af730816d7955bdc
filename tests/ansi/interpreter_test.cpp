// The ANSI interpreter's state machine, fed bytes directly with the cells
// going to an in-memory page: cursor sequences, colours, the page edges,
// control bytes, Ctrl-Z and sequences cut at any point.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "ansi/ansi_interpreter.h"
#include "ansi/page_sink.h"

namespace zirconia {
namespace {

using zctest::kUntouched;
using zctest::PageSink;

// Clears a page and interprets `bytes` into it, as one run does.
struct Rendered {
  explicit Rendered(const std::string& bytes, int32_t rows = 50, uint16_t width = 80)
      : sink(width, rows), ansi(sink, width, rows) {
    ansi.ClearPage();
    ended = !ansi.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  PageSink sink;
  AnsiInterpreter ansi;
  bool ended = false;
};

TEST(AnsiInterpreter, EmptyTextLeavesABlankPage) {
  Rendered run("", 7);
  EXPECT_EQ(run.ansi.highWater, 0);
  EXPECT_EQ(run.sink.rowFills, 7);
  for (int32_t r = 1; r <= 7; ++r)
    for (uint16_t c = 1; c <= 80; ++c) {
      ASSERT_EQ(run.sink.Char(c, r), ' ');
      ASSERT_EQ(run.sink.Attr(c, r), 0x07);
    }
  // The row beyond the page is the viewer's to read, never written here.
  EXPECT_EQ(run.sink.Char(1, 8), kUntouched);
}

TEST(AnsiInterpreter, LineFeedRowCountsForHighWater) {
  Rendered run("AB\r\n");
  EXPECT_EQ(run.sink.Text(1, 1, 3), "AB ");
  EXPECT_EQ(run.ansi.highWater, 2);
  EXPECT_EQ(run.ansi.column, 1);
  EXPECT_EQ(run.ansi.row, 2);
}

struct SgrCase {
  const char* bytes;
  uint8_t attribute;
};

TEST(AnsiInterpreter, SgrChangesTheAttribute) {
  const SgrCase cases[] = {
      {"\x1b[m", 0x07},
      {"\x1b[1;32m\x1b[m", 0x0A},  // no parameter: unchanged
      {"\x1b[1;32m\x1b[0m", 0x07},
      {"\x1b[1;33;44m", 0x1E},
      {"\x1b[1;33;44m\x1b[7m", 0x61},  // swap, intensity cleared
      {"\x1b[5;31;42m\x1b[7m", 0xC2},  // blink kept through the swap
      {"\x1b[5m", 0x87},
      {"\x1b[5;25m", 0x07},
      {"\x1b[1;31m", 0x0C},             // foreground keeps intensity
      {"\x1b[5;34;46m\x1b[32m", 0xB2},  // background kept
      {"\x1b[5;1;36m\x1b[41m", 0xCB},   // blink and whole foreground kept
      {"\x1b[35;40m", 0x05},
      {"\x1b[38;48;8;99m", 0x07},  // unknown codes do nothing
      {"\x1b[1;0;34m", 0x01},      // applied in order
  };
  for (const auto& c : cases) {
    Rendered run(c.bytes);
    EXPECT_EQ(run.ansi.attribute, c.attribute) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(run.ansi.state, AnsiState::Normal);
  }
}

TEST(AnsiInterpreter, AttributeGoesIntoEveryCellWritten) {
  Rendered run("\x1b[1;33;44mA\x1b[7mB");
  EXPECT_EQ(run.sink.Char(1, 1), 'A');
  EXPECT_EQ(run.sink.Attr(1, 1), 0x1E);
  EXPECT_EQ(run.sink.Char(2, 1), 'B');
  EXPECT_EQ(run.sink.Attr(2, 1), 0x61);
  EXPECT_EQ(run.sink.Attr(3, 1), 0x07);
}

struct CursorCase {
  const char* bytes;
  uint16_t column;
  int32_t row;
};

TEST(AnsiInterpreter, CursorSequencesStayOnThePage) {
  // Page of 50 rows; most cases start at row 3, column 10.
  const CursorCase cases[] = {
      {"\x1b[3;10H\x1b[H", 10, 3},    // no parameter: no move
      {"\x1b[3;10H\x1b[5H", 10, 5},   // row only
      {"\x1b[3;10H\x1b[;7H", 10, 7},  // leading ';' opens parameter 1
      {"\x1b[10;90H", 80, 10},
      {"\x1b[3;10H\x1b[0;0f", 1, 1},
      {"\x1b[999;2H", 2, 50},
      {"\x1b[3;10H\x1b[5A", 10, 1},
      {"\x1b[3;10H\x1b[A", 10, 2},  // missing count is 1
      {"\x1b[3;10H\x1b[0A", 10, 2},
      {"\x1b[3;10H\x1b[B", 10, 4},
      {"\x1b[3;10H\x1b[99B", 10, 50},
      {"\x1b[3;75H\x1b[9C", 80, 3},
      {"\x1b[3;10H\x1b[C", 11, 3},
      {"\x1b[3;10H\x1b[4D", 6, 3},
      {"\x1b[3;10H\x1b[99D", 1, 3},
      {"\x1b[3;10H\x1b[s\x1b[20;30H\x1b[u", 10, 3},
      {"\x1b[s\x1b[20;30H\x1b[u", 1, 1},  // saved position starts at 1,1
      {"\x1b[3;10H\x1b[?7h", 10, 3},
      {"\x1b[3;10H\x1b[?5H", 5, 1},  // after '?' the 5 is parameter 2
      {"\x1b[3;10H\x1b[=3;4H", 3, 1},
      {"\x1b[3;10H\x1b[65537A", 10, 2},  // 65537 wraps to 1
      {"\x1b[3;10H\x1b[65536B", 10, 4},  // 65536 wraps to 0, counted as 1
      {"\x1b[3;10H\x1b[65545H", 10, 9},
      {"\x1b[3;10H\x1b[1;2;3;4;5;6;7;8;9;10;11;12H", 2, 1},
  };
  for (const auto& c : cases) {
    Rendered run(c.bytes);
    EXPECT_EQ(run.ansi.column, c.column) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(run.ansi.row, c.row) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(run.ansi.state, AnsiState::Normal);
  }
}

TEST(AnsiInterpreter, TenthParameterHoldsTheLastOne) {
  // Parameters past the tenth each clear parameter 10 again: the 1 is lost
  // and 31 lands in parameter 10 (a kept 1 would give 0Ch, a kept 44 1Fh).
  Rendered last("\x1b[0;0;0;0;0;0;0;0;0;1;31m");
  EXPECT_EQ(last.ansi.attribute, 0x04);
  EXPECT_EQ(last.ansi.paramCount, 10);
  Rendered tenth("\x1b[0;0;0;0;0;0;0;0;0;44;1m");
  EXPECT_EQ(tenth.ansi.attribute, 0x0F);
}

TEST(AnsiInterpreter, UnknownFinalByteKeepsTheSequenceOpen) {
  // 'l' ends nothing: the H after it is the final byte (row 0 -> 1, column 7).
  Rendered run("\x1b[?7lHi");
  EXPECT_EQ(run.sink.Char(7, 1), 'i');
  EXPECT_EQ(run.sink.Text(1, 1, 6), "      ");
  EXPECT_EQ(run.ansi.column, 8);
  // ESC and Ctrl-Z inside a sequence are dropped too.
  Rendered inner("\x1b[1\x1b\x1a;31mX");
  EXPECT_FALSE(inner.ended);
  EXPECT_EQ(inner.sink.Char(1, 1), 'X');
  EXPECT_EQ(inner.sink.Attr(1, 1), 0x0C);
}

TEST(AnsiInterpreter, EscapeWithoutBracketDrawsBothBytes) {
  Rendered run(
      "\x1b"
      "AB");
  EXPECT_EQ(run.sink.Text(1, 1, 3),
            "\x1b"
            "AB");
  EXPECT_EQ(run.ansi.state, AnsiState::Normal);
  // A second ESC is drawn, not taken as a new sequence.
  Rendered twice("\x1b\x1b[1m");
  EXPECT_EQ(twice.sink.Text(1, 1, 5), "\x1b\x1b[1m");
  EXPECT_EQ(twice.ansi.attribute, 0x07);
  // ESC then Ctrl-Z draws 1Ah and does not end the text.
  Rendered ctrlZ("\x1b\x1aQ");
  EXPECT_FALSE(ctrlZ.ended);
  EXPECT_EQ(ctrlZ.sink.Text(1, 1, 3), "\x1b\x1aQ");
}

TEST(AnsiInterpreter, RightEdgeWrapsToTheNextRow) {
  Rendered run(std::string(80, 'a') + "b");
  EXPECT_EQ(run.sink.Char(80, 1), 'a');
  EXPECT_EQ(run.sink.Char(1, 2), 'b');
  EXPECT_EQ(run.ansi.highWater, 2);
}

struct BottomCase {
  const char* bytes;
  uint16_t column;  // where the cursor ends
  int32_t row;
};

TEST(AnsiInterpreter, LineFeedAndWrapStopAtDifferentRows) {
  // Page of 5 rows: a line feed reaches row 5, a wrap advances only below row 4.
  const BottomCase cases[] = {
      {"\x1b[3;80Hx", 1, 4}, {"\x1b[4;80Hx", 1, 4},   {"\x1b[5;80Hx", 1, 5},
      {"\x1b[4H\n", 1, 5},   {"\x1b[5H\n\n\n", 1, 5}, {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", 2, 5},
  };
  for (const auto& c : cases) {
    Rendered run(c.bytes, 5);
    EXPECT_EQ(run.ansi.column, c.column) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(run.ansi.row, c.row) << testing::PrintToString(std::string(c.bytes));
    EXPECT_LE(run.ansi.highWater, 5);
    EXPECT_EQ(run.sink.strayWrites, 0);
  }
  // Lines past the bottom are all drawn over the last row.
  Rendered over("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", 5);
  EXPECT_EQ(over.sink.Char(1, 5), '7');
  EXPECT_EQ(over.ansi.highWater, 5);
}

TEST(AnsiInterpreter, WrapOnTheRowAboveTheBottomStaysThere) {
  Rendered run("\x1b[4;79Hxyz", 5);
  EXPECT_EQ(run.sink.Text(4, 79, 2), "xy");
  EXPECT_EQ(run.sink.Char(1, 4), 'z');
  EXPECT_EQ(run.sink.Char(1, 5), ' ');
}

struct TabCase {
  uint16_t from;
  uint16_t to;
};

TEST(AnsiInterpreter, TabStopsEveryEightColumnsUpTo72) {
  const TabCase cases[] = {{1, 8}, {7, 8}, {8, 16}, {15, 16}, {71, 72}, {72, 72}, {79, 79}};
  for (const auto& c : cases) {
    Rendered run("\x1b[4;" + std::to_string(c.from) + "H\t");
    EXPECT_EQ(run.ansi.column, c.to) << "from " << c.from;
    EXPECT_EQ(run.sink.cellWrites, 0);
    // A TAB is not text: the row it is on does not count yet.
    EXPECT_EQ(run.ansi.highWater, 0);
  }
}

TEST(AnsiInterpreter, ControlBytes) {
  // BS in column 1 does nothing; elsewhere it blanks the cell it moves to.
  Rendered bs1("x\r\b");
  EXPECT_EQ(bs1.sink.Char(1, 1), 'x');
  EXPECT_EQ(bs1.ansi.column, 1);
  Rendered bs("\x1b[44mabcd\b\b");
  EXPECT_EQ(bs.sink.Text(1, 1, 4), "ab  ");
  EXPECT_EQ(bs.sink.Attr(3, 1), 0x17);
  EXPECT_EQ(bs.ansi.column, 3);
  // LF keeps the column; NUL and form feed draw nothing but count the row.
  Rendered lf("abc\n");
  EXPECT_EQ(lf.ansi.column, 4);
  EXPECT_EQ(lf.ansi.row, 2);
  Rendered quiet(std::string("\x1b[7;5H\0\x0c", 8));
  EXPECT_EQ(quiet.sink.cellWrites, 0);
  EXPECT_EQ(quiet.ansi.column, 5);
  EXPECT_EQ(quiet.ansi.highWater, 7);
  // Every other control byte is drawn as a character.
  Rendered drawn("\x01\x07\x0b\x0e\x1f");
  EXPECT_EQ(drawn.sink.Text(1, 1, 5), "\x01\x07\x0b\x0e\x1f");
}

TEST(AnsiInterpreter, CursorMovesCountOnlyWithTheNextByte) {
  Rendered moved("\x1b[30H");
  EXPECT_EQ(moved.ansi.highWater, 0);
  Rendered text("\x1b[30H\r");
  EXPECT_EQ(text.ansi.highWater, 30);
  Rendered back("\x1b[30H\rx\x1b[H\x1b[2;1Hy");
  EXPECT_EQ(back.ansi.highWater, 30);
}

TEST(AnsiInterpreter, EraseSequences) {
  // ESC[2J blanks every row in the current attribute and homes the cursor,
  // keeping highWater.
  Rendered all("one\r\ntwo\r\nthree\x1b[44m\x1b[2J", 6);
  EXPECT_EQ(all.ansi.highWater, 3);
  EXPECT_EQ(all.ansi.column, 1);
  EXPECT_EQ(all.ansi.row, 1);
  for (int32_t r = 1; r <= 6; ++r) {
    EXPECT_EQ(all.sink.Text(r), std::string(80, ' '));
    EXPECT_EQ(all.sink.Attr(80, r), 0x17);
  }
  EXPECT_EQ(all.sink.Char(1, 7), kUntouched);
  Rendered one("abc\x1b[1J", 6);
  EXPECT_EQ(one.sink.Char(1, 1), ' ');
  EXPECT_EQ(one.ansi.column, 1);

  // ESC[J and ESC[K clear from the cursor to the end of its row only.
  for (const char* erase : {"\x1b[J", "\x1b[0J", "\x1b[K", "\x1b[1K", "\x1b[7K"}) {
    Rendered rest(std::string(80, 'a') + std::string(80, 'b') + "\x1b[1;4H\x1b[41m" + erase);
    EXPECT_EQ(rest.sink.Text(1), "aaa" + std::string(77, ' ')) << erase + 1;
    EXPECT_EQ(rest.sink.Attr(4, 1), 0x47);
    EXPECT_EQ(rest.sink.Attr(3, 1), 0x07);
    EXPECT_EQ(rest.sink.Text(2), std::string(80, 'b'));
    EXPECT_EQ(rest.ansi.column, 4);
  }
  // Other ESC[nJ values do nothing.
  Rendered none("abc\x1b[3J");
  EXPECT_EQ(none.sink.Text(1, 1, 3), "abc");
}

TEST(AnsiInterpreter, CtrlZEndsTheText) {
  Rendered run(
      "ab\x1a"
      "cd");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.sink.Text(1, 1, 4), "ab  ");
}

TEST(AnsiInterpreter, SequencesCutAnywhereGiveTheSamePage) {
  const std::string text =
      "\x1b[2J\x1b[1;33;44mHello\x1b[0m\r\n\x1b[12;70Hwrapping past the edge\x1b[5A"
      "\x1b[?7h\x1b[s\x1b[3;3H\t\tX\x1b[u\x1b"
      "B\x1b[K\x1b[7mdone\x1a tail";
  Rendered whole(text, 20);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    PageSink sink(80, 20);
    AnsiInterpreter ansi(sink, 80, 20);
    ansi.ClearPage();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (ansi.Feed(bytes, cut)) ansi.Feed(bytes + cut, text.size() - cut);
    ASSERT_EQ(sink.cells(), whole.sink.cells()) << "cut at " << cut;
    ASSERT_EQ(ansi.highWater, whole.ansi.highWater) << "cut at " << cut;
  }
}

TEST(AnsiInterpreter, RandomBytesNeverLeaveThePage) {
  std::mt19937 random(20240611);
  // Bytes weighted towards the ones that drive the parser.
  const std::string alphabet = "\x1b[;0123456789?=\"HfABCDJKmsuhl\t\b\r\n\x1a x";
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int i = 0; i < 400; ++i) {
      bytes.push_back(random() % 4 == 0 ? static_cast<char>(random())
                                        : alphabet[random() % alphabet.size()]);
    }
    const int32_t rows = 1 + static_cast<int32_t>(random() % 6);
    Rendered run(bytes, rows);
    ASSERT_EQ(run.sink.strayWrites, 0);
    ASSERT_GE(run.ansi.column, 1);
    ASSERT_LE(run.ansi.column, 80);
    ASSERT_GE(run.ansi.row, 1);
    ASSERT_LE(run.ansi.row, rows);
    ASSERT_LE(run.ansi.highWater, rows);
    ASSERT_EQ(run.sink.Char(1, rows + 1), kUntouched);
  }
}

}  // namespace
}  // namespace zirconia
