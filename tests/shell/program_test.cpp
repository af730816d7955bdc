// The program as a user sees it, through the headless front end: the
// start-up report, the selector's list and fields, search, settings,
// dispatch to the viewers, and the way back to the user's screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process_spawner.h"

namespace {

using zctest::ReadLines;
using zctest::RunHeadless;
using zctest::TempDir;

// Each test writes art files to a temporary directory, runs the program headless with a script of
// keys, and checks the text and attribute dumps the script wrote. Program builds the command line
// and collects the start-up report; Selector adds a fixed set of files and a helper that dumps the
// screen after the given keys. Columns and AttributeAt then read single fields out of a dump.
// Screen columns count from 1, but dump lines are indexed from 0, so screen row 17 is
// `screen[16]`. Sauce makes the 128-byte record that gives a file its title and author.
std::string Sauce(const std::string& titleText, const std::string& authorText, uint32_t size) {
  std::string title = titleText, author = authorText;
  // Both fields have a fixed width: resize pads a short text with spaces and cuts a long one.
  title.resize(35, ' ');
  author.resize(20, ' ');
  std::string record = "SAUCE00" + title + author;
  // Id, version, title and author fill 7 + 35 + 20 = 62 bytes; spaces up to 90 stand for the group
  // and date, so that the file size lands at its offset, low byte first.
  record.resize(90, ' ');
  for (int i = 0; i < 4; ++i) record += static_cast<char>(size >> (8 * i));
  // The length is given because the literal holds zero bytes, at which a plain conversion would
  // stop. The values are data type 1, file type 1, width 80 and height 25.
  record += std::string("\x01\x01\x50\x00\x19\x00", 6);
  record.resize(128, '\0');
  return record;
}

// Cells of a dump line are UTF-8; this gives the line's text from column
// `first` (1-based) for `count` characters.
std::string Columns(const std::string& line, int first, int count) {
  // Decoding to one element per character makes an index equal a screen column, which byte offsets
  // are not once a line holds box or shade characters.
  std::u32string wide;
  for (std::size_t i = 0; i < line.size();) {
    auto byte = static_cast<unsigned char>(line[i]);
    int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    // The mask keeps the payload bits of the lead byte: 1Fh, 0Fh or 07h for 1, 2 or 3 further
    // bytes. E2 96 91 gives 2, then 96h, then 2591h.
    char32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) code = (code << 6) | (line[i + k] & 0x3F);
    wide.push_back(code);
    i += extra + 1;
  }
  std::string out;
  // Characters beyond ASCII become '?', which keeps one char per column. A `first` more than one
  // past the line's end makes substr throw; a short line just yields fewer characters.
  for (char32_t c : wide.substr(first - 1, count)) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Two hex digits of the attribute of a 1-based column in an attrs line.
int AttributeAt(const std::string& line, int column) {
  // Each cell takes two digits, so column 35 starts at offset 68.
  return std::stoi(line.substr((column - 1) * 2, 2), nullptr, 16);
}

class Program : public ::testing::Test {
 protected:
  // Dumps go to a directory of their own; written into `art_`, they would turn up in the
  // selector's list.
  TempDir out_;
  TempDir art_;

  std::string Out(const std::string& name) { return (out_ / name).string(); }
  // The options come first, then the key script, and the art directory last as the starting place.
  // `options` is a copy, so the caller's list stays as it was.
  zctest::RunResult Run(const std::string& keys, std::vector<std::string> options = {}) {
    options.push_back("--keys");
    options.push_back(keys);
    options.push_back(art_.path().string());
    return RunHeadless(options);
  }
  // Dumps every 4 frames through start-up, so one of them shows the full
  // report whatever the random pauses were; then leaves. `attrs` gets the
  // attributes captured with that dump.
  std::vector<std::string> Report(std::vector<std::string> options, int* exitCode,
                                  std::vector<std::string>* attrs = nullptr) {
    std::string keys;
    // Sixty dumps four frames apart cover 240 frames, each under its own number so that text and
    // attributes can be paired again.
    for (int i = 0; i < 60; ++i) {
      std::string n = std::to_string(i);
      keys += "wait:4 dump:" + Out("r" + n) + " attrs:" + Out("a" + n) + " ";
    }
    zctest::RunResult result = Run(keys + "idle Esc", std::move(options));
    *exitCode = result.exitCode;
    // Picks the fullest dump that still has the report's heading in its first line, which rules
    // out the selector's screen that follows. On a tie the later dump wins. If no dump has the
    // heading, the result is empty and `attrs` is left alone.
    std::vector<std::string> best;
    int bestFilled = 0;
    for (int i = 0; i < 60; ++i) {
      std::vector<std::string> lines = ReadLines(out_ / ("r" + std::to_string(i)));
      int filled = 0;
      for (const std::string& line : lines)
        filled += line.find_first_not_of(' ') != std::string::npos;
      bool report = !lines.empty() && lines[0].find("ZiRCoNiA initializing") != std::string::npos;
      if (report && filled >= bestFilled) {
        best = lines;
        bestFilled = filled;
        if (attrs) *attrs = ReadLines(out_ / ("a" + std::to_string(i)));
      }
    }
    return best;
  }
};

// Removes padding so that expected lines can be written as plain text. Blank lines between others
// stay, keeping each line's index equal to its row; those at the end go.
std::vector<std::string> Trimmed(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    // For a line of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out.push_back(line);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST_F(Program, StartUpReport) {
  int exitCode = 0;
  std::vector<std::string> attrs;
  std::vector<std::string> report =
      Trimmed(Report({"--xms", "64", "--mouse", "3:4"}, &exitCode, &attrs));
  EXPECT_EQ(exitCode, 0);
  ASSERT_GE(attrs.size(), 15u);
  // Pairs of a row index from 0 and the attribute expected in column 3. Row 14 is the highest,
  // hence the check for at least 15 lines.
  const std::pair<int, int> colours[] = {{0, 0x0A}, {2, 0x0C},  {3, 0x06}, {5, 0x0C},
                                         {6, 0x06}, {13, 0x0C}, {14, 0x06}};
  for (auto [row, attribute] : colours) EXPECT_EQ(AttributeAt(attrs[row], 3), attribute) << row;
  const std::vector<std::string> expected = {
      "\u25A0 ZiRCoNiA initializing",
      "",
      "* Checking memory status...",
      "  65536 bytes XMS available for usage",
      "",
      "* Checking VESA support...",
      "  320x200x256 supported",
      "  640x400x256 supported",
      "  640x480x256 supported",
      "  800x600x256 supported",
      "  1024x768x256 supported",
      "  1280x1024x256 supported",
      "",
      "* Checking for rodents...",
      "  Eeek, a mouse!  A 3 buttoned ps/2 mouse no less...",
  };
  EXPECT_EQ(report, expected);
}

// No XMS option is given, so the memory line shows the default of 16 x 1024 x 1024 bytes. Mode
// 320x200 stays in the list without VESA.
TEST_F(Program, StartUpReportWithoutVesaOrMouse) {
  int exitCode = 0;
  std::vector<std::string> report = Trimmed(Report({"--vesa", "off", "--mouse", "off"}, &exitCode));
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(report.size(), 10u);
  EXPECT_EQ(report[3], "  16777216 bytes XMS available for usage");
  EXPECT_EQ(report[5], "* Checking VESA support...");
  EXPECT_EQ(report[6], "  320x200x256 supported");
  EXPECT_EQ(report[7], "");
  EXPECT_EQ(report[8], "* Checking for rodents...");
  EXPECT_EQ(report[9], "  No mouse?  Fine, be that way...");
}

TEST_F(Program, TooLittleXmsAborts) {
  // No memory at all, and one kilobyte below the limit that StartUpReport passes with.
  for (const char* kb : {"0", "63"}) {
    SCOPED_TRACE(kb);
    // The key script is empty as the program ends by itself, so the screen is captured through the
    // exit option instead of a dump key.
    zctest::RunResult result =
        Run("", {"--xms", kb, "--dump-at-exit", Out("abort"), "--shot-at-exit", Out("abort.png")});
    EXPECT_EQ(result.exitCode, 255);
    std::vector<std::string> lines = Trimmed(ReadLines(out_ / "abort"));
    const std::vector<std::string> expected = {
        "\u25A0 ZiRCoNiA initializing", "", "* Checking memory status...",
        "  Aborting, ZiRCoNiA requires at LEAST 64k of contiguous XMS"};
    EXPECT_EQ(lines, expected);
  }
}

// The constructor fills the art directory before each test. Sorted behind ".." and GALLERY, the
// files give the fixed rows the tests index: AAA.ANS 18, READ 19, README 20 and ZERO.ANS 21,
// counted from 0. A new file here moves those rows.
class Selector : public Program {
 protected:
  Selector() {
    std::filesystem::create_directory(art_ / "GALLERY");
    std::filesystem::create_directory(art_ / ".hidden");
    zctest::WriteFile(art_ / "AAA.ANS",
                      "\x1b[1;33mHello\r\n" + Sauce("Sunrise over the hills", "Painter", 16));
    zctest::WriteFile(art_ / "README", "read me");
    // READ is also a prefix of README, so the search test can tell an exact match from a prefix
    // match.
    zctest::WriteFile(art_ / "READ", "read");
    zctest::WriteFile(art_ / "ZERO.ANS", std::string(10, 'z') + Sauce("Zero", "Nil", 0));
  }
  // Each call is a complete run from start-up, so no setting or highlight carries over from an
  // earlier one. A test that dumps twice passes a second name, and must give Attrs the same name
  // to read the matching attributes.
  std::vector<std::string> Dump(const std::string& keys, const std::string& name = "d") {
    Run(keys + " dump:" + Out(name) + " attrs:" + Out(name + ".attrs") + " Esc");
    return ReadLines(out_ / name);
  }
  std::vector<std::string> Attrs(const std::string& name = "d") {
    return ReadLines(out_ / (name + ".attrs"));
  }
};

TEST_F(Selector, ListsDirectoriesThenFilesWithSauce) {
  std::vector<std::string> screen = Dump("idle");
  ASSERT_EQ(screen.size(), 25u);
  // Rows 17-22: name (35-46), title (48-63), author (65-79).
  EXPECT_EQ(Columns(screen[16], 35, 12), "..          ");
  EXPECT_EQ(Columns(screen[16], 48, 16), "Subdirectory    ");
  EXPECT_EQ(Columns(screen[17], 35, 12), "GALLERY     ");
  EXPECT_EQ(Columns(screen[18], 35, 12), "AAA.ANS     ");
  // The title has 22 characters and the column 16 cells, so the rest is cut.
  EXPECT_EQ(Columns(screen[18], 48, 16), "Sunrise over the");
  EXPECT_EQ(Columns(screen[18], 65, 15), "Painter        ");
  EXPECT_EQ(Columns(screen[19], 35, 12), "READ        ");
  EXPECT_EQ(Columns(screen[20], 35, 12), "README      ");
  EXPECT_EQ(Columns(screen[21], 35, 12), "ZERO.ANS    ");
  // Two brackets around sixteen dots fill columns 3 to 20, which the built-in screen leaves blank
  // for them.
  EXPECT_EQ(Columns(screen[0], 3, 18), "[................]");
  EXPECT_EQ(Columns(screen[23], 13, 15), "80x25 Text     ");
  EXPECT_EQ(Columns(screen[23], 42, 9), "Fast     ");
  EXPECT_EQ(Columns(screen[23], 65, 10), "Auto      ");
  std::vector<std::string> attrs = Attrs();
  ASSERT_EQ(attrs.size(), 25u);
  EXPECT_EQ(AttributeAt(attrs[16], 35), 0x0E);  // highlighted
  EXPECT_EQ(AttributeAt(attrs[17], 35), 0x06);
  // The built-in image draws this cell with attribute 04h; the running program has recoloured it.
  EXPECT_EQ(AttributeAt(attrs[21], 15), 0x02);  // the activity light, ready
  EXPECT_EQ(AttributeAt(attrs[0], 3), 0x0C);
  EXPECT_EQ(AttributeAt(attrs[0], 4), 0x06);
}

TEST_F(Selector, SearchHighlightsAndShowsTheTypedText) {
  std::vector<std::string> screen = Dump("idle \"read\" idle");
  EXPECT_EQ(Columns(screen[0], 3, 18), "[READ............]");
  std::vector<std::string> attrs = Attrs();
  EXPECT_EQ(AttributeAt(attrs[19], 35), 0x0E);  // READ, the exact match
  EXPECT_EQ(AttributeAt(attrs[20], 35), 0x06);
  EXPECT_EQ(AttributeAt(attrs[0], 4), 0x0E);  // typed text in yellow

  // One more letter rules out READ and moves the highlight to README.
  screen = Dump("idle \"readm\" idle", "m");
  EXPECT_EQ(Columns(screen[0], 3, 18), "[READM...........]");
  attrs = Attrs("m");
  EXPECT_EQ(AttributeAt(attrs[20], 35), 0x0E);  // README by prefix
  EXPECT_EQ(AttributeAt(attrs[19], 35), 0x06);
}

TEST_F(Selector, SettingsFields) {
  std::vector<std::string> screen = Dump("idle Alt-F2 Alt-F3 Alt-F4 idle");
  EXPECT_EQ(Columns(screen[23], 13, 15), "80x50 Text     ");
  EXPECT_EQ(Columns(screen[23], 42, 9), "Big      ");
  EXPECT_EQ(Columns(screen[23], 65, 10), "80x25     ");
  // A new run starts from the defaults, so the key counts are totals: two presses of Alt-F2 lead
  // back to 80x25, and three of Alt-F3 lead to 160x25.
  screen = Dump("idle Alt-F2 Alt-F2 Alt-F3 Alt-F3 Alt-F3 idle", "again");
  EXPECT_EQ(Columns(screen[23], 13, 15), "80x25 Text     ");
  EXPECT_EQ(Columns(screen[23], 65, 10), "160x25    ");
  // The iCE setting below the BIN one: Auto, iCE, Blink and round again.
  const char* iceNames[] = {"Auto      ", "iCE       ", "Blink     ", "Auto      "};
  // The script grows by one Alt-F5 per pass, so pass i shows the setting after i presses; the last
  // pass, with three, is back at Auto.
  std::string keys = "idle";
  for (int i = 0; i < 4; ++i) {
    screen = Dump(keys + " idle", "ice" + std::to_string(i));
    EXPECT_EQ(Columns(screen[24], 55, 9), "ice mode;");
    EXPECT_EQ(Columns(screen[24], 65, 10), iceNames[i]) << i;
    keys += " Alt-F5";
  }
}

TEST_F(Selector, EnterChangesDirectoryAndBack) {
  zctest::WriteFile(art_ / "GALLERY" / "INSIDE.ANS", "x");
  std::vector<std::string> screen = Dump("idle Down Enter idle");
  // The highlight starts on "..", so one Down reaches GALLERY. Its list is ".." and one file, and
  // the next row must be blank, with nothing left of the longer list before it.
  EXPECT_EQ(Columns(screen[16], 35, 12), "..          ");
  EXPECT_EQ(Columns(screen[17], 35, 12), "INSIDE.ANS  ");
  EXPECT_EQ(Columns(screen[18], 35, 12), "            ");
  // After entering GALLERY the highlight is on ".." again, so a second Enter goes back up.
  screen = Dump("idle Down Enter idle Enter idle", "back");
  EXPECT_EQ(Columns(screen[17], 35, 12), "GALLERY     ");
}

TEST_F(Selector, ZeroSizeFieldWithContentOpens) {
  // ZERO.ANS has a SAUCE file size of 0 but ten bytes before its record.
  std::vector<std::string> screen = Dump("idle End Enter wait:20");
  EXPECT_EQ(screen[0].substr(0, 10), "zzzzzzzzzz");
}

TEST_F(Selector, HelpScreenAndBack) {
  std::vector<std::string> help = Dump("idle F1 idle", "help");
  ASSERT_EQ(help.size(), 25u);
  EXPECT_EQ(Columns(help[4], 55, 13), "c r e d i t s");
  EXPECT_EQ(help[23].substr(0, 40), "  Shows ANSI, BIN, XBIN, ADF, IDF and PC");
  EXPECT_EQ(help[24].substr(0, 30), "    ZIP, 7z, RAR, LHA, CAB and");
  // Up closes the help screen, and the selector must be drawn again with its search field empty.
  std::vector<std::string> back = Dump("idle F1 idle Up idle", "back");
  EXPECT_EQ(Columns(back[0], 3, 18), "[................]");
  EXPECT_EQ(Columns(back[16], 35, 12), "..          ");
}

TEST_F(Selector, DispatchByExtension) {
  // A 1x1 GIF goes to the picture viewer, AAA.ANS to the ANSI viewer.
  const std::string gif(
      "GIF87a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
      "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
      35);
  zctest::WriteFile(art_ / "PIC.GIF", gif);
  zctest::WriteFile(art_ / "PIC.GI", gif);
  std::vector<std::string> picture = Dump("idle \"pic.gif\" Enter idle", "gif");
  ASSERT_EQ(picture.size(), 1u) << "a graphics mode is one line naming it";
  // rfind with position 0 matches only at the start of the line, so this tests for a prefix.
  EXPECT_EQ(picture[0].rfind("graphics mode 13h", 0), 0u) << picture[0];
  // The scroll viewer reads held keys, not the BIOS buffer: wait, not idle,
  // and hold Esc for a few frames as a finger does.
  std::vector<std::string> text = Dump("idle \"pic.gi\" Enter wait:100", "gi");
  ASSERT_EQ(text.size(), 25u);
  EXPECT_EQ(Columns(text[0], 1, 5), "GIF87") << "PIC.GI is shown as text";
  std::vector<std::string> ansi = Dump("idle \"aaa\" Enter wait:100", "ansi");
  ASSERT_FALSE(ansi.empty());
  EXPECT_EQ(Columns(ansi[0], 1, 5), "Hello");
  std::vector<std::string> back = Dump("idle \"aaa\" Enter wait:100 hold:Esc:5 idle", "back");
  ASSERT_EQ(back.size(), 25u);
  EXPECT_EQ(Columns(back[18], 35, 12), "AAA.ANS     ");
}

TEST_F(Selector, FiftyRowStart) {
  // Two captures from one run: the selector while it is up, and the user's screen as it stands
  // when the program has ended.
  Run("idle dump:" + Out("d50") + " Esc", {"--rows", "50", "--dump-at-exit", Out("exit50")});
  std::vector<std::string> first = ReadLines(out_ / "d50");
  ASSERT_EQ(first.size(), 50u);  // the selector on the top 25 rows of 50
  EXPECT_EQ(Columns(first[16], 35, 12), "..          ");
  std::vector<std::string> exit = ReadLines(out_ / "exit50");
  ASSERT_EQ(exit.size(), 50u);
  EXPECT_EQ(exit[0].substr(0, 12), "C:\\>zirconia");
  // After a viewer the selector is in 25 rows.
  Run("idle \"aaa\" Enter wait:100 hold:Esc:5 idle dump:" + Out("after") + " Esc",
      {"--rows", "50"});
  EXPECT_EQ(ReadLines(out_ / "after").size(), 25u);
}

TEST_F(Selector, EscapeRestoresTheUserScreen) {
  zctest::RunResult result = Run("idle Esc", {"--dump-at-exit", Out("exit")});
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> exit = ReadLines(out_ / "exit");
  ASSERT_EQ(exit.size(), 25u);
  EXPECT_EQ(exit[0].substr(0, 12), "C:\\>zirconia");
  // Row 0 holds the command line; the rows below must be blank, so nothing of the selector may
  // remain.
  for (std::size_t r = 1; r < exit.size(); ++r)
    EXPECT_EQ(exit[r].find_first_not_of(' '), std::string::npos) << r;
}

}  // namespace
