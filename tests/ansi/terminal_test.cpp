// The terminal the ANSI interpreter plays pieces on: small inputs and the
// screen, cursor place and cursor visibility they leave. The page ignores
// the sequences only the terminal acts on, which the last case checks.
#include "ansi/terminal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "ansi/ansi_state_machine.h"
#include "ansi/page_sink.h"

namespace zirconia {
namespace {

struct TerminalCase {
  const char* name;
  std::string bytes;
  std::map<int32_t, std::string> rows;  // row -> its text, trailing blanks left out; others blank
  uint16_t column;                      // where the cursor is left
  int32_t row;
  bool cursorVisible = true;
};

// "L01\r\nL02 ... Lnn", the last without a line end.
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char line[8];
    std::snprintf(line, sizeof line, "L%02d", i);
    text += line;
    if (i < count) text += "\r\n";
  }
  return text;
}

std::map<int32_t, std::string> LineRows(int first, int last, int32_t fromRow = 1) {
  std::map<int32_t, std::string> rows;
  for (int i = first; i <= last; ++i) {
    char line[8];
    std::snprintf(line, sizeof line, "L%02d", i);
    rows[fromRow + (i - first)] = line;
  }
  return rows;
}

std::string RowText(const Terminal& terminal, int32_t row) {
  std::string text;
  for (uint16_t c = 1; c <= terminal.width(); ++c)
    text.push_back(static_cast<char>(terminal.Char(c, row)));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void ExpectScreen(const TerminalCase& test, uint16_t width = 80, uint8_t rows = 25) {
  SCOPED_TRACE(test.name);
  Terminal terminal(width, rows);
  AnsiInterpreter ansi(terminal);
  ansi.Feed(reinterpret_cast<const uint8_t*>(test.bytes.data()), test.bytes.size());
  for (int32_t r = 1; r <= rows; ++r) {
    const auto expected = test.rows.find(r);
    EXPECT_EQ(RowText(terminal, r), expected == test.rows.end() ? "" : expected->second)
        << "row " << r;
  }
  EXPECT_EQ(ansi.column, test.column);
  EXPECT_EQ(ansi.row, test.row);
  EXPECT_EQ(terminal.cursorVisible, test.cursorVisible);
}

TEST(Terminal, EverySequenceLeavesItsScreen) {
  const TerminalCase cases[] = {
      {"line feeds past the bottom scroll up", Lines(30), LineRows(6, 30), 4, 25},
      {"a wrap on the bottom row scrolls up",
       "\x1b[25;80HX",
       {{24, std::string(79, ' ') + "X"}},
       1,
       25},
      {"the last byte on the bottom row scrolls only when it wraps",
       "\x1b[25;79HX",
       {{25, std::string(78, ' ') + "X"}},
       80,
       25},
      {"clear screen homes the cursor", Lines(3) + "\x1b[2JX", {{1, "X"}}, 2, 1},
      {"a scroll region scrolls within its rows",
       "1\r\n2\r\n3\r\n4\r\n5\x1b[2;4r\x1b[4;1H\nX",
       {{1, "1"}, {2, "3"}, {3, "4"}, {4, "X"}, {5, "5"}},
       2,
       4},
      {"setting the region homes the cursor", "AB\x1b[3;9r", {{1, "AB"}}, 1, 1},
      {"a region of one row is refused",
       "1\r\n2\r\n3\x1b[2;2r\n",
       {{1, "1"}, {2, "2"}, {3, "3"}},
       2,
       4},
      {"ESC[r gives the whole screen back",
       Lines(3) + "\x1b[1;2r\x1b[r\x1b[25;1H\nX",
       {{24, ""}, {25, "X"}, {1, "L02"}, {2, "L03"}},
       2,
       25},
      {"insert lines", "1\r\n2\r\n3\x1b[2;3H\x1b[2L", {{1, "1"}, {4, "2"}, {5, "3"}}, 1, 2},
      {"insert lines push rows out of the region",
       "1\r\n2\r\n3\x1b[1;2r\x1b[L",
       {{2, "1"}, {3, "3"}},
       1,
       1},
      {"delete lines", "1\r\n2\r\n3\x1b[1;1H\x1b[M", {{1, "2"}, {2, "3"}}, 1, 1},
      {"delete more lines than are left", "1\r\n2\r\n3\x1b[2;1H\x1b[99M", {{1, "1"}}, 1, 2},
      {"insert characters", "ABCDE\x1b[1;2H\x1b[2@", {{1, "A  BCDE"}}, 2, 1},
      {"insert characters drop the row's last",
       "\x1b[1;78HXYZ\x1b[1;78H\x1b[@",
       {{1, std::string(78, ' ') + "XY"}},
       78,
       1},
      {"delete characters", "ABCDE\x1b[1;2H\x1b[2P", {{1, "ADE"}}, 2, 1},
      {"erase characters", "ABCDE\x1b[1;2H\x1b[2X", {{1, "A  DE"}}, 2, 1},
      {"erase characters to the row's end at most", "ABCDE\x1b[1;4H\x1b[999X", {{1, "ABC"}}, 4, 1},
      {"scroll up", "1\r\n2\r\n3\x1b[S", {{1, "2"}, {2, "3"}}, 2, 3},
      {"scroll down", "1\r\n2\x1b[2T", {{3, "1"}, {4, "2"}}, 2, 2},
      {"scroll up inside the region",
       "1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[S",
       {{1, "1"}, {2, "3"}, {4, "4"}},
       1,
       1},
      {"cursor to a column", "ABC\x1b[10GX", {{1, "ABC      X"}}, 11, 1},
      {"column clamped to the screen", "\x1b[3;5H\x1b[999G", {}, 80, 3},
      {"column by HPA", "\x1b[2;1H\x1b[5`X", {{2, "    X"}}, 6, 2},
      {"cursor to a row, column kept", "AB\x1b[7dX", {{1, "AB"}, {7, "  X"}}, 4, 7},
      {"row clamped to the screen", "AB\x1b[99d", {{1, "AB"}}, 3, 25},
      {"next line", "AB\x1b[2EX", {{1, "AB"}, {3, "X"}}, 2, 3},
      {"previous line", "\x1b[5;5H\x1b[2FX", {{3, "X"}}, 2, 3},
      {"previous line stops at the top", "\x1b[2;5H\x1b[9F", {}, 1, 1},
      {"ESC[s and ESC[u", "\x1b[5;10H\x1b[sAB\x1b[uX", {{5, "         XB"}}, 11, 5},
      {"ESC 7 and ESC 8",
       "\x1b[3;3H\x1b"
       "7AB\x1b[9;9H\x1b"
       "8X",
       {{3, "  XB"}},
       4,
       3},
      {"hide the cursor", "A\x1b[?25l", {{1, "A"}}, 2, 1, false},
      {"show it again", "\x1b[?25lA\x1b[?25h", {{1, "A"}}, 2, 1, true},
      {"other private modes leave it", "\x1b[?25l\x1b[?7h\x1b[25h", {}, 1, 1, false},
  };
  for (const TerminalCase& test : cases) ExpectScreen(test);
}

TEST(Terminal, FiftyRowsScrollAtTheFiftieth) {
  ExpectScreen({"50 rows", Lines(52), LineRows(3, 52), 4, 50}, 80, 50);
}

TEST(Terminal, ANarrowTerminalWrapsAtItsWidth) {
  // Eighty digits on a 40-column terminal give two rows of forty.
  std::string digits;
  for (int i = 0; i < 80; ++i) digits.push_back(static_cast<char>('0' + i % 10));
  ExpectScreen({"40 columns", digits, {{1, digits.substr(0, 40)}, {2, digits.substr(40)}}, 1, 3},
               40);
}

TEST(Terminal, ScrolledRowsComeInInTheEraseColour) {
  Terminal terminal(80, 25);
  AnsiInterpreter ansi(terminal);
  const std::string bytes = "\x1b[2;1H\x1b[41m\x1b[L\x1b[0m\x1b[25;1H\x1b[44m\n";
  ansi.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(terminal.Attr(80, 1), 0x47);  // the inserted row, moved up by the scroll
  EXPECT_EQ(terminal.Attr(1, 2), 0x07);
  EXPECT_EQ(terminal.Attr(1, 25), 0x17);
}

TEST(Terminal, ThePageIgnoresWhatOnlyTheTerminalDoes) {
  const std::string bytes =
      "1\r\n2\r\n3\x1b[1;1H\x1b[2;3r\x1b[L\x1b[M\x1b[@\x1b[P\x1b[X\x1b[S\x1b[T\x1b[9G\x1b[9d"
      "\x1b[E\x1b[F\x1b[?25lX";
  zctest::PageSink sink(80, 50);
  AnsiInterpreter page(sink, 80, 50);
  page.ClearPage();
  page.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(sink.Text(1, 1, 3), "X  ");
  EXPECT_EQ(sink.Text(2, 1, 3), "2  ");
  EXPECT_EQ(sink.Text(3, 1, 3), "3  ");
  EXPECT_EQ(page.column, 2);
  EXPECT_EQ(page.row, 1);
}

}  // namespace
}  // namespace zirconia
