// The list as a user browses it, through the headless front end: the place
// kept when going up and coming back, the full-screen list with long names,
// sorting and the filter, and the 8.3 fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archives/make_archive.h"
#include "support/process_spawner.h"

namespace {

using zctest::ReadLines;
using zctest::TempDir;

// The row (1-based) whose column 35 has the highlight's attribute 0Eh in an
// attrs dump, or 0.
int HighlightedRow(const std::vector<std::string>& attrs) {
  for (std::size_t r = 0; r < attrs.size(); ++r)
    if (attrs[r].size() >= 70 && attrs[r].substr(68, 2) == "0E") return static_cast<int>(r) + 1;
  return 0;
}

// A dump line's text from column `first` (1-based), UTF-8 cells read as one
// character each, non-ASCII shown as '?'.
std::string Columns(const std::string& line, int first, int count) {
  std::string out;
  int column = 0;
  for (std::size_t i = 0; i < line.size(); ++column) {
    auto byte = static_cast<unsigned char>(line[i]);
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (column >= first - 1 && column < first - 1 + count)
      out += length == 1 ? static_cast<char>(byte) : '?';
    i += static_cast<std::size_t>(length);
  }
  return out;
}

class List : public ::testing::Test {
 protected:
  List() {
    std::filesystem::create_directory(art_ / "ALPHA");
    std::filesystem::create_directory(art_ / "BETA");
    std::filesystem::create_directory(art_ / "GAMMA");
    for (const char* name : {"ONE.ANS", "TWO.ANS", "THREE.ANS"})
      zctest::WriteFile(art_ / "BETA" / name, "x");
    zctest::WriteFile(art_ / "PIECE.ANS", "piece");
  }
  std::string Out(const std::string& name) { return (out_ / name).string(); }
  // Runs the keys, then dumps the screen and its attributes as `name`.
  std::vector<std::string> Dump(const std::string& keys, const std::string& name,
                                std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--keys",
                                   keys + " idle dump:" + Out(name) +
                                       " attrs:" + Out(name + ".attrs") + " " + exitKeys_,
                                   art_.path().string()});
    zctest::RunResult result = zctest::RunHeadless(options);
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    return ReadLines(out_ / name);
  }
  int Highlight(const std::string& name) {
    return HighlightedRow(ReadLines(out_ / (name + ".attrs")));
  }

  TempDir out_;
  TempDir art_;
  std::string exitKeys_ = "Esc";  // what leaves the program after the dump
};

// Rows 17-22 list the entries: `..`, ALPHA, BETA, GAMMA, PIECE.ANS.
TEST_F(List, GoingUpLandsOnTheDirectoryLeft) {
  std::vector<std::string> screen = Dump("idle Down Down Enter idle Enter", "up");
  EXPECT_EQ(Columns(screen[18], 35, 4), "BETA");
  EXPECT_EQ(Highlight("up"), 19);
  // Re-entered in the same run, BETA keeps the place of the piece last
  // opened there (its third entry), not the `..` it was left by.
  screen = Dump(
      "idle Down Down Enter idle Down Down Enter wait:30 hold:Esc:5 idle Home Enter idle "
      "Enter",
      "kept");
  EXPECT_EQ(Highlight("kept"), 19);
  EXPECT_EQ(Columns(screen[18], 35, 9), "THREE.ANS");
}

TEST_F(List, GoingUpInsideAndOutOfAnArchive) {
  ASSERT_TRUE(zctest::RunPython(art_.path(), R"(
import zipfile
with zipfile.ZipFile("PACK.ZIP", "w") as z:
    z.writestr("A.ANS", "a")
    z.writestr("SUB/INNER.ANS", "inner")
    z.writestr("Z.ANS", "z")
)"));
  // `..`, ALPHA, BETA, GAMMA, PACK.ZIP; inside: `..`, SUB, A.ANS, Z.ANS.
  std::vector<std::string> screen =
      Dump("idle Down Down Down Down Enter idle Down Enter idle title:" + Out("inner.title") +
               " Enter idle",
           "sub");
  EXPECT_EQ(Columns(screen[17], 35, 3), "SUB");
  EXPECT_EQ(Highlight("sub"), 18);
  // The window's title names where the list is, through the archive.
  std::string path = "C:" + art_.path().string() + "/PACK.ZIP/SUB";
  std::replace(path.begin(), path.end(), '/', '\\');
  EXPECT_EQ(ReadLines(out_ / "inner.title").at(0), path);
  screen = Dump("idle Down Down Down Down Enter idle Down Enter idle Enter idle Home Enter idle",
                "pack");
  EXPECT_EQ(Columns(screen[20], 35, 8), "PACK.ZIP");
  EXPECT_EQ(Highlight("pack"), 21);
}

// A file of `body` with a SAUCE record (title, author, group, date).
std::string WithSauce(const std::string& body, const std::string& title, const std::string& author,
                      const std::string& group, const std::string& date) {
  auto field = [](std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
  };
  std::string record =
      "SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20) + field(date, 8);
  for (int i = 0; i < 4; ++i) record += static_cast<char>(body.size() >> (8 * i));
  record += std::string("\x01\x01\x50\x00\x19\x00", 6);
  record.resize(128, '\0');
  return body + "\x1a" + record;
}

// The mouse in the six-row window, at cell column 40 of a row (8 units a
// cell): a click highlights the entry under it, the wheel moves the
// highlight an entry a notch, a double-click enters a directory. Without a
// mouse driver the same script changes nothing.
TEST_F(List, MouseClicksTurnsAndDoubleClicksInTheWindow) {
  struct Case {
    const char* keys;
    std::vector<std::string> options;
    int highlight;       // the highlighted row
    const char* second;  // the list's second entry: ALPHA here, ONE.ANS in BETA
  };
  const Case cases[] = {
      {"mouse:312,144 click:left", {}, 19, "ALPHA"},
      {"mouse:312,144 click:left wheel:+2 wheel:-1", {}, 20, "ALPHA"},
      {"mouse:312,160 click:left wheel:+9", {}, 21, "ALPHA"},  // held at the last entry
      {"mouse:80,144 click:left", {}, 17, "ALPHA"},            // left of the window
      {"mouse:312,168 click:left", {}, 17, "ALPHA"},           // below the last entry
      {"mouse:312,144 click:left mouse:312,136 click:left", {}, 18, "ALPHA"},  // two rows
      {"mouse:312,144 dblclick:left", {}, 17, "ONE.ANS"},
      {"mouse:312,144 dblclick:left wheel:+2", {"--mouse", "off"}, 17, "ALPHA"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> screen = Dump(std::string("idle ") + c.keys, "mouse", c.options);
    ASSERT_EQ(screen.size(), 25u) << c.keys;
    EXPECT_EQ(Highlight("mouse"), c.highlight) << c.keys;
    EXPECT_EQ(Columns(screen[17], 35, 12).substr(0, std::string(c.second).size()), c.second)
        << c.keys;
  }
}

const std::string kForty = "a piece with a name forty characters.ans";

class FullList : public List {
 protected:
  FullList() {
    std::filesystem::remove_all(art_.path());
    std::filesystem::create_directory(art_.path());
    std::filesystem::create_directory(art_ / "zdir");
    zctest::WriteFile(art_ / kForty, "\x1b[1mthe forty piece");
    zctest::WriteFile(art_ / "wuffs-first.gif", "");
    zctest::WriteFile(art_ / "wuffs-second.gif", "");
    zctest::WriteFile(art_ / "\xe6\x97\xa5\xe6\x9c\xac.ans", "nihon");
  }
  // The long names down the name column (1-14), from row 3 until a blank.
  static std::vector<std::string> Names(const std::vector<std::string>& screen) {
    std::vector<std::string> names;
    for (std::size_t r = 2; r < screen.size(); ++r) {
      std::string name = Columns(screen[r], 1, 14);
      name.erase(name.find_last_not_of(' ') + 1);
      if (name.empty()) break;
      names.push_back(name);
    }
    return names;
  }
};

TEST_F(FullList, LongNamesShownAndOpened) {
  std::vector<std::string> screen = Dump("idle F2 idle", "full");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_NE(screen[0].find(art_.path().filename().string()), std::string::npos) << screen[0];
  EXPECT_EQ(Columns(screen[1], 1, 4), "Name");
  using V = std::vector<std::string>;
  // Listed by alias (APIECE~1, WUFFS-~1, WUFFS-~2, _~1), each with its own
  // long name; the name CP437 cannot show gets underscores.
  EXPECT_EQ(Names(screen),
            (V{"..", "zdir", "a piece with a", "wuffs-first.gi", "wuffs-second.g", "__.ans"}));
  // The highlighted entry's whole name on the last line; type-ahead finds long names.
  screen = Dump("idle F2 \"a piece\" idle", "typed");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(Columns(screen[24], 2, 40), kForty);
  zctest::RunHeadless(
      {"--keys", "idle F2 \"a piece\" Enter wait:30 dump:" + Out("opened") + " hold:Esc:5 idle Esc",
       art_.path().string()});
  screen = ReadLines(out_ / "opened");
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(Columns(screen[0], 1, 15), "the forty piece");
  // F2 again: the six-row window as before.
  screen = Dump("idle F2 idle F2 idle", "window");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(Columns(screen[18], 35, 12), "APIECE~1.ANS");
}

TEST_F(FullList, WithoutTheServicesTheListIsTodays) {
  std::vector<std::string> on = Dump("idle", "on");
  std::vector<std::string> off = Dump("idle", "off", {"--lfn", "off"});
  EXPECT_EQ(on, off);
  using V = std::vector<std::string>;
  std::vector<std::string> full = Dump("idle F2 idle", "fulloff", {"--lfn", "off"});
  ASSERT_EQ(full.size(), 25u);
  EXPECT_EQ(Names(full),
            (V{"..", "ZDIR", "APIECE~1.ANS", "WUFFS-~1.GIF", "WUFFS-~2.GIF", "_~1.ANS"}));
  EXPECT_NE(full[0].find("C:\\"), std::string::npos);
}

class SortedList : public FullList {
 protected:
  SortedList() {
    std::filesystem::remove_all(art_.path());
    std::filesystem::create_directory(art_.path());
    std::filesystem::create_directory(art_ / "b-dir");
    std::filesystem::create_directory(art_ / "a-dir");
    // Ties on purpose: title of c and d, author of b and d, group of b and c,
    // date of a and c, size of a and b.
    zctest::WriteFile(art_ / "a.ans", WithSauce("aaaa", "Zulu", "Kim", "Mist", "19970101"));
    zctest::WriteFile(art_ / "b.ans", WithSauce("bbbb", "Echo", "Ann", "Fire", "19950505"));
    zctest::WriteFile(art_ / "c.ans", WithSauce("cccccc", "Alpha", "Bob", "Fire", "19970101"));
    zctest::WriteFile(art_ / "d.ans", WithSauce("ddddddddd", "alpha", "ann", "Acid", "19990909"));
  }
};

TEST_F(SortedList, EachColumnAscendingAndDescendingWithTies) {
  using V = std::vector<std::string>;
  struct Case {
    const char* keys;
    V names;
  };
  const V dirs = {"..", "a-dir", "b-dir"};
  auto with = [&dirs](V files) {
    V all = dirs;
    all.insert(all.end(), files.begin(), files.end());
    return all;
  };
  const Case cases[] = {
      {"F3", with({"a.ans", "b.ans", "c.ans", "d.ans"})},                    // name
      {"F3 F3", with({"c.ans", "d.ans", "b.ans", "a.ans"})},                 // title, tie by name
      {"F3 F3 F3", with({"b.ans", "d.ans", "c.ans", "a.ans"})},              // author
      {"F3 F3 F3 F3", with({"d.ans", "b.ans", "c.ans", "a.ans"})},           // group
      {"F3 F3 F3 F3 F3", with({"b.ans", "a.ans", "c.ans", "d.ans"})},        // date
      {"F3 F3 F3 F3 F3 F3", with({"a.ans", "b.ans", "c.ans", "d.ans"})},     // size
      {"F3 F3 F3 F3 F3 F3 F3", with({"a.ans", "b.ans", "c.ans", "d.ans"})},  // round to name
      {"F3 Shift-F3", {"..", "b-dir", "a-dir", "d.ans", "c.ans", "b.ans", "a.ans"}},
      {"F3 F3 F3 F3 F3 F3 Shift-F3", with({"d.ans", "c.ans", "a.ans", "b.ans"})},  // size down
      {"F3 F3 F3 F3 F3 Shift-F3", with({"d.ans", "a.ans", "c.ans", "b.ans"})},     // date down
  };
  for (const Case& c : cases) {
    std::vector<std::string> screen = Dump(std::string("idle F2 ") + c.keys + " idle", "sorted");
    EXPECT_EQ(Names(screen), c.names) << c.keys;
  }
}

TEST_F(SortedList, FilterKeepsTitlesAndAuthorsWithItsCount) {
  using V = std::vector<std::string>;
  // "alpha" is the title of c and d; "ann" the author of b and d; neither
  // case nor the field matters.
  exitKeys_ = "Esc Esc";  // the first closes the field
  std::vector<std::string> screen = Dump("idle F2 F4 \"ALPHA\" idle", "title");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(Names(screen), (V{"c.ans", "d.ans"}));
  EXPECT_NE(screen[24].find("filter: ALPHA_"), std::string::npos) << screen[24];
  EXPECT_NE(screen[0].find(" 2 of 7 "), std::string::npos) << screen[0];
  exitKeys_ = "Esc";
  screen = Dump("idle F2 F4 \"ann\" Enter idle", "author");
  EXPECT_EQ(Names(screen), (V{"b.ans", "d.ans"}));
  // Esc in the field clears it; Backspace widens it again.
  screen = Dump("idle F2 F4 \"annx\" Backspace Esc idle", "cleared");
  EXPECT_EQ(Names(screen).size(), 7u);
  // Type-ahead works in what the filter keeps.
  screen = Dump("idle F2 F4 \"ann\" Enter \"D\" idle", "typeahead");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_NE(screen[24].find("filter: ann"), std::string::npos);
  EXPECT_EQ(Highlight("typeahead"), 4);  // d.ans, below b.ans
}

// The mouse in the full list: a click on a column title sorts by it and a
// second one turns the order round (a new column starts ascending); a
// click highlights an entry, the wheel moves the highlight, a double-click
// opens the piece.
TEST_F(SortedList, MouseSortsByAColumnTitleAndOpensAnEntry) {
  using V = std::vector<std::string>;
  const std::string title = "mouse:160,8 click:left";   // cell 21 of row 2: Title
  const std::string author = "mouse:424,8 click:left";  // cell 54: Author
  struct Case {
    std::string keys;
    V names;
  };
  const Case cases[] = {
      {title, {"..", "a-dir", "b-dir", "c.ans", "d.ans", "b.ans", "a.ans"}},
      {title + " wait:40 " + title, {"..", "a-dir", "b-dir", "a.ans", "b.ans", "c.ans", "d.ans"}},
      {title + " wait:40 " + title + " wait:40 " + author,
       {"..", "a-dir", "b-dir", "b.ans", "d.ans", "c.ans", "a.ans"}},
      {"mouse:8,8 click:left", {"..", "a-dir", "b-dir", "a.ans", "b.ans", "c.ans", "d.ans"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> screen = Dump("idle F2 idle " + c.keys, "sorted");
    EXPECT_EQ(Names(screen), c.names) << c.keys;
  }
  // Row 8 holds c.ans; three notches down from there end on d.ans, the last.
  Dump("idle F2 idle mouse:40,56 click:left", "clicked");
  EXPECT_EQ(Highlight("clicked"), 8);
  Dump("idle F2 idle mouse:40,56 click:left wheel:+3", "turned");
  EXPECT_EQ(Highlight("turned"), 9);
  zctest::RunResult result =
      zctest::RunHeadless({"--keys",
                           "idle F2 idle mouse:40,64 dblclick:left wait:30 dump:" + Out("opened") +
                               " hold:Esc:5 idle Esc",
                           art_.path().string()});
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  std::vector<std::string> opened = ReadLines(out_ / "opened");
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(Columns(opened[0], 1, 9), "ddddddddd");
}

// `zirconia FILE` and `zirconia ARCHIVE`, and settings given as options.
TEST_F(List, FileOnTheCommandLineOpensAndEscReturnsToItsList) {
  zctest::WriteFile(art_ / "PIECE.ANS", "the piece itself");
  zctest::RunResult result =
      zctest::RunHeadless({"--keys",
                           "wait:400 dump:" + Out("view") + " hold:Esc:5 idle dump:" + Out("list") +
                               " attrs:" + Out("list.attrs") + " Esc",
                           (art_ / "PIECE.ANS").string()});
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  std::vector<std::string> view = ReadLines(out_ / "view");
  ASSERT_FALSE(view.empty());
  EXPECT_EQ(Columns(view[0], 1, 16), "the piece itself");
  std::vector<std::string> list = ReadLines(out_ / "list");
  ASSERT_EQ(list.size(), 25u);
  EXPECT_EQ(Columns(list[20], 35, 9), "PIECE.ANS");
  EXPECT_EQ(Highlight("list"), 21);
}

TEST_F(List, ArchiveOnTheCommandLineIsEntered) {
  ASSERT_TRUE(zctest::RunPython(art_.path(), R"(
import zipfile
with zipfile.ZipFile("Art Pack.zip", "w") as z:
    z.writestr("MEMBER.ANS", "m")
)"));
  zctest::RunResult result =
      zctest::RunHeadless({"--keys",
                           "idle dump:" + Out("inside") + " Home Enter idle dump:" + Out("up") +
                               " attrs:" + Out("up.attrs") + " Esc",
                           (art_ / "Art Pack.zip").string()});
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  std::vector<std::string> inside = ReadLines(out_ / "inside");
  ASSERT_EQ(inside.size(), 25u);
  EXPECT_EQ(Columns(inside[17], 35, 10), "MEMBER.ANS");
  std::vector<std::string> up = ReadLines(out_ / "up");
  ASSERT_EQ(up.size(), 25u);
  EXPECT_EQ(Columns(up[18], 35, 12), "ARTPAC~1.ZIP");  // `..` lands on the archive
  EXPECT_EQ(Highlight("up"), 19);
}

TEST_F(List, SettingsGivenAsOptions) {
  std::vector<std::string> screen =
      Dump("idle", "set",
           {"--text-mode", "80x50", "--bin-mode", "160x25", "--load", "big", "--ice", "blink"});
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(Columns(screen[23], 13, 10), "80x50 Text");
  EXPECT_EQ(Columns(screen[23], 42, 3), "Big");
  EXPECT_EQ(Columns(screen[23], 65, 6), "160x25");
  EXPECT_EQ(Columns(screen[24], 65, 5), "Blink");
  // The full list in 50 rows, sorted by name descending.
  screen = Dump("idle", "full", {"--text-mode", "80x50", "--list", "full", "--sort", "name-desc"});
  ASSERT_EQ(screen.size(), 50u);
  EXPECT_EQ(Columns(screen[3], 1, 5), "GAMMA");
  EXPECT_EQ(Columns(screen[1], 1, 5), "Name?");  // the arrow of a descending sort
}

}  // namespace
