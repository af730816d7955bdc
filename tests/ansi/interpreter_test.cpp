// The ANSI interpreter's state machine, fed bytes directly with the cells
// going to an in-memory page: cursor sequences, colours, the page edges,
// control bytes, Ctrl-Z and sequences cut at any point.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "ansi/ansi_state_machine.h"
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
    // However the text is cut into reads, the run comes out the same.
    zctest::CountPieceMismatches(bytes, rows, width);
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
      {"\x1b[1;32m\x1b[m", 0x07},   // no parameter: ESC[0m
      {"\x1b[1;32m\x1b[;m", 0x07},  // left-out parameters are 0
      {"\x1b[1;32m\x1b[;5m", 0x87},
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
      {"\x1b[8;99;6;24m", 0x07},  // unknown codes do nothing
      {"\x1b[1;0;34m", 0x01},     // applied in order
      // Codes beyond the eight colours.
      {"\x1b[1;31m\x1b[22m", 0x04},
      {"\x1b[1;34;45m\x1b[39m", 0x5F},  // default foreground, intensity kept
      {"\x1b[5;34;45m\x1b[49m", 0x81},  // default background, blink kept
      {"\x1b[44m\x1b[91m", 0x1C},
      {"\x1b[5;1;44m\x1b[90m", 0x98},
      {"\x1b[33m\x1b[102m", 0xA6},  // bright background: the blink bit
      {"\x1b[1;107m", 0xFF},
      // 38/48: the colour's own parameters never act as codes.
      {"\x1b[38;5;1m", 0x04},   // 0-15 in ANSI order
      {"\x1b[38;5;12m", 0x09},  // bright blue
      {"\x1b[48;5;5m", 0x57},
      {"\x1b[48;5;14m", 0xB7},          // bright background: blink bit
      {"\x1b[38;5;203m", 0x0C},         // cube light red: bright red
      {"\x1b[38;5;22m", 0x02},          // dark green
      {"\x1b[38;5;240m", 0x08},         // dark grey
      {"\x1b[38;5;255m", 0x0F},         // near white
      {"\x1b[38;2;250;250;80m", 0x0E},  // yellow
      {"\x1b[48;2;0;0;170;1m", 0x1F},   // code after the colour still acts
      {"\x1b[38;2;170;0;0;48;5;1m", 0x44},
      {"\x1b[0;1;38;2;0;0;0;48;2;255;255;255;5m", 0xF0},  // 13 parameters
      {"\x1b[38;5m", 0x07},                               // cut short: nothing
      {"\x1b[38;9;1m", 0x0F},                             // unknown kind: the 9 and 1 are codes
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
      {"\x1b[3;10H\x1b[H", 1, 1},  // left-out parameters are 1
      {"\x1b[3;10H\x1b[f", 1, 1},
      {"\x1b[3;10H\x1b[5H", 1, 5},   // row only: column 1
      {"\x1b[3;10H\x1b[;7H", 7, 1},  // empty row: row 1
      {"\x1b[3;10H\x1b[4;H", 1, 4},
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
      // Private sequences and those with intermediates do nothing.
      {"\x1b[3;10H\x1b[?7h", 10, 3},
      {"\x1b[3;10H\x1b[?5H", 10, 3},
      {"\x1b[3;10H\x1b[=3;4H", 10, 3},
      {"\x1b[3;10H\x1b[>1;2f", 10, 3},
      {"\x1b[3;10H\x1b[1 H", 10, 3},
      {"\x1b[3;10H\x1b[5!A", 10, 3},
      {"\x1b[3;10H\x1b[65537A", 10, 2},  // 65537 wraps to 1
      {"\x1b[3;10H\x1b[65536B", 10, 4},  // 65536 wraps to 0, counted as 1
      {"\x1b[3;10H\x1b[65545H", 1, 9},
      {"\x1b[3;10H\x1b[1;2;3;4;5;6;7;8;9;10;11;12H", 2, 1},
      // Any final byte ends the sequence, acted on or not.
      {"\x1b[3;10H\x1b[4l", 10, 3},
      {"\x1b[3;10H\x1b[1;25r", 10, 3},
      {"\x1b[3;10H\x1b[6n", 10, 3},
  };
  for (const auto& c : cases) {
    Rendered run(c.bytes);
    EXPECT_EQ(run.ansi.column, c.column) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(run.ansi.row, c.row) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(run.ansi.state, AnsiState::Normal);
  }
}

TEST(AnsiInterpreter, SixteenthParameterHoldsTheLastOne) {
  // Parameters past the sixteenth each clear parameter 16 again: the 1 is
  // lost and 31 lands in parameter 16 (a kept 1 would give 0Ch).
  Rendered last("\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1;31m");
  EXPECT_EQ(last.ansi.attribute, 0x04);
  EXPECT_EQ(last.ansi.paramCount, 16);
  Rendered sixteenth("\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;44;1m");
  EXPECT_EQ(sixteenth.ansi.attribute, 0x0F);
}

struct PageCase {
  const char* bytes;
  const char* row1;   // the first 12 cells of row 1
  uint8_t attribute;  // of cell 1
};

TEST(AnsiInterpreter, FinalBytesEndSequencesWithoutSwallowingText) {
  // As art tools write them: mode sets, scroll regions and queries end at
  // their own final byte, so the text and the sequence after them stay.
  const PageCase cases[] = {
      {"\x1b[?7l\x1b[35mHi", "Hi          ", 0x05},
      {"\x1b[1;25r\x1b[4l\x1b[mAB", "AB          ", 0x07},
      {"\x1b[=7hX\x1b[?25lY", "XY          ", 0x07},
      {"\x1b[6nZ", "Z           ", 0x07},
      {"\x1b[2 qQ", "Q           ", 0x07},             // intermediate 20h
      {"\x1b[0;1;31\x7f;44mR", "R           ", 0x1C},  // DEL is dropped
      {"\x1b[?33hI", "I           ", 0x07},
  };
  for (const auto& c : cases) {
    Rendered run(c.bytes);
    EXPECT_EQ(run.sink.Text(1, 1, 12), c.row1) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(run.sink.Attr(1, 1), c.attribute) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(run.ansi.state, AnsiState::Normal);
  }
  // ESC and Ctrl-Z inside a sequence are dropped.
  Rendered inner("\x1b[1\x1b\x1a;31mX");
  EXPECT_FALSE(inner.ended);
  EXPECT_EQ(inner.sink.Char(1, 1), 'X');
  EXPECT_EQ(inner.sink.Attr(1, 1), 0x0C);
}

TEST(AnsiInterpreter, Mode33AsksForIntensityBackgrounds) {
  struct IceCase {
    const char* bytes;
    IceRequest ice;
  };
  const IceCase cases[] = {
      {"plain", IceRequest::None},
      {"\x1b[?33h", IceRequest::Ice},
      {"\x1b[?33l", IceRequest::Blink},
      {"\x1b[?33h\x1b[?33l", IceRequest::Blink},  // the last one counts
      {"\x1b[33h", IceRequest::None},             // not private
      {"\x1b[?3h\x1b[=33h", IceRequest::None},
      {"\x1b[?33 h", IceRequest::None},  // with an intermediate
  };
  for (const auto& c : cases) {
    Rendered run(c.bytes);
    EXPECT_EQ(run.ansi.ice, c.ice) << testing::PrintToString(std::string(c.bytes));
  }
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
