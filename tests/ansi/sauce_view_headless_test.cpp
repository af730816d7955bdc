// What a file's SAUCE record and mode-33 sequences do to the view, and the
// selector's SAUCE screens, as a user meets them: the whole program run
// headless on a directory, with text dumps and screenshots read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/process_spawner.h"
#include "wide_page_text.h"

namespace {

// A SAUCE record (with the end-of-file byte and the comment block before
// it) for a file of `size` bytes of content.
struct Sauce {
  std::string title = "Title";
  std::string author = "Author";
  std::string group = "Group";
  std::string date = "20260131";
  uint32_t size = 0;
  uint8_t dataType = 1;
  uint8_t fileType = 1;
  uint16_t width = 80;
  uint16_t height = 25;
  uint8_t flags = 0;
  std::string font = "IBM VGA";
  std::vector<std::string> comments;

  std::string Bytes() const {
    auto field = [](std::string text, std::size_t n, char fill = ' ') {
      text.resize(n, fill);
      return text;
    };
    auto little = [](uint32_t value, int bytes) {
      std::string out;
      for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
      return out;
    };
    std::string out = "\x1a";
    if (!comments.empty()) {
      out += "COMNT";
      for (const std::string& line : comments) out += field(line, 64);
    }
    out += "SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20) + field(date, 8) +
           little(size, 4) + static_cast<char>(dataType) + static_cast<char>(fileType) +
           little(width, 2) + little(height, 2) + little(0, 4) +
           static_cast<char>(comments.size()) + static_cast<char>(flags) + field(font, 22, '\0');
    return out;
  }
};

// Runs the program on a directory holding the given files: `script` after
// the start-up report; captures are named relative to the directory.
class ProgramRun {
 public:
  void Add(const std::string& name, const std::string& bytes) {
    zctest::WriteFile(dir_ / name, bytes);
  }
  zctest::RunResult Go(std::string script, std::vector<std::string> options = {}) {
    for (const char* kind : {"dump:", "shot:", "attrs:"}) {
      const std::string prefix = std::string(kind) + dir_.path().string() + "/";
      for (std::size_t at = script.find(kind); at != std::string::npos;
           at = script.find(kind, at + prefix.size()))
        script.replace(at, std::string(kind).size(), prefix);
    }
    options.insert(options.end(), {"--keys", "wait:700 " + script, dir_.path().string()});
    return zctest::RunHeadless(options);
  }
  std::vector<std::string> Lines(const std::string& name) const {
    return zctest::ReadLines(dir_ / name);
  }
  zctest::RgbImage Shot(const std::string& name) const { return zctest::ReadPng(dir_ / name); }

 private:
  zctest::TempDir dir_;
};

// Opens the only file of the directory (after "..") and captures.
const std::string kOpen = "Down Enter wait:10 ";
const std::string kLeave = " Esc wait:40 Esc";

uint32_t Rgb(const zctest::RgbImage& image, int x, int y) {
  const auto pixel = image.At(x, y);
  return uint32_t{pixel.r} << 16 | uint32_t{pixel.g} << 8 | pixel.b;
}

constexpr uint32_t kBlue = 0x0000AA;
constexpr uint32_t kLightBlue = 0x5555FF;
constexpr uint32_t kWhite = 0xFFFFFF;

TEST(SauceView, IceColoursShowTheBlinkBitAsABrightBackground) {
  // A lower half block, blinking bright white on blue: its top half shows
  // the background, its bottom half the glyph. Two shots 16 frames apart
  // fall in opposite blink phases.
  const std::string art = "\x1b[5;1;37;44m\xdc\xdc\x1b[0m";
  struct Case {
    const char* name;
    std::string text;
    uint8_t flags;
    std::string selectorKeys;
    bool ice;
  };
  const Case cases[] = {
      {"plain", art, 0, "", false},
      {"SAUCE flag", art, 1, "", true},
      {"ESC[?33h", "\x1b[?33h" + art, 0, "", true},
      {"ESC[?33l over the flag", "\x1b[?33l" + art, 1, "", false},
      {"setting iCE", art, 0, "Alt-F5 ", true},
      {"setting Blink", art, 1, "Alt-F5 Alt-F5 ", false},
      {"setting back to Auto", art, 1, "Alt-F5 Alt-F5 Alt-F5 ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    Sauce sauce;
    sauce.size = static_cast<uint32_t>(c.text.size());
    sauce.flags = c.flags;
    run.Add("ART.ANS", c.text + sauce.Bytes());
    const auto result =
        run.Go(c.selectorKeys + kOpen + "shot:a.png wait:16 shot:b.png" + kLeave + " wait:5");
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const zctest::RgbImage a = run.Shot("a.png");
    const zctest::RgbImage b = run.Shot("b.png");
    ASSERT_GT(a.height, 0);
    ASSERT_GT(b.height, 0);
    if (c.ice) {
      for (const auto* shot : {&a, &b}) {
        EXPECT_EQ(Rgb(*shot, 3, 2), kLightBlue);
        EXPECT_EQ(Rgb(*shot, 3, 13), kWhite);  // steady
      }
    } else {
      EXPECT_EQ(Rgb(a, 3, 2), kBlue);
      EXPECT_EQ(Rgb(b, 3, 2), kBlue);
      // One shot shows the glyph, the other only its background.
      EXPECT_NE(Rgb(a, 3, 13), Rgb(b, 3, 13));
      EXPECT_EQ(std::min(Rgb(a, 3, 13), Rgb(b, 3, 13)), kBlue);
    }
  }
}

TEST(SauceView, WidePageScrollsSidewaysToTheDot) {
  // In 9-dot cells and in 8-dot ones (SAUCE letter spacing).
  for (const int dots : {9, 8}) {
    SCOPED_TRACE(dots);
    ProgramRun run;
    const std::string text = zctest::WidePageText();
    Sauce sauce;
    sauce.size = static_cast<uint32_t>(text.size());
    sauce.width = 160;
    sauce.height = 40;
    sauce.flags = dots == 8 ? 0x02 : 0x04;
    run.Add("WIDE.ANS", text + sauce.Bytes());
    const auto result = run.Go(kOpen +
                               "dump:left shot:left.png down:Right wait:2 up:Right wait:2 "
                               "shot:nudge.png hold:Right:150 wait:5 dump:right shot:right.png" +
                               kLeave);
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;

    // No wrap at 80: each row holds its own 160 columns.
    const auto left = run.Lines("left");
    ASSERT_GE(left.size(), 24u);
    for (int r = 0; r < 24; ++r) {
      char expected[8];
      std::snprintf(expected, sizeof expected, "L%03d", r + 1);
      EXPECT_EQ(left[r].substr(0, 4), expected) << r;
    }
    // Held Right brings column 81 to the left edge.
    const auto right = run.Lines("right");
    ASSERT_GE(right.size(), 24u);
    EXPECT_EQ(right[0].substr(0, 4), "R001");
    EXPECT_EQ(right[23].substr(0, 4), "R024");

    // A short press moves the page by a few dots, not by whole cells: the
    // nudged shot is the first one shifted left by d dots, d no multiple of
    // the cell width.
    const zctest::RgbImage before = run.Shot("left.png");
    const zctest::RgbImage nudged = run.Shot("nudge.png");
    ASSERT_EQ(before.width, nudged.width);
    int shift = -1;
    for (int d = 1; d < 40 && shift < 0; ++d) {
      bool same = true;
      for (int y = 0; y < 384 && same; y += 3)
        for (int x = 0; x + d < before.width && same; ++x)
          same = Rgb(nudged, x, y) == Rgb(before, x + d, y);
      if (same) shift = d;
    }
    EXPECT_GT(shift, 0);
    EXPECT_NE(shift % dots, 0) << shift;

    // The bottom row is the column bar, blue, below the page, which stays
    // there however the page moves.
    for (const auto* shot : {&before, &nudged}) {
      EXPECT_EQ(Rgb(*shot, 0, 390), kBlue);
      EXPECT_NE(Rgb(*shot, 0, 380), kBlue);
    }
  }
}

TEST(SauceView, AnyPageWidthReachesItsLastColumn) {
  // An odd width cannot be the row pitch, and 600 cells are beyond the
  // offset register: both are shown through windows of the page.
  for (const int width : {133, 600, 320}) {
    SCOPED_TRACE(width);
    std::string text;
    for (int r = 1; r <= 30; ++r) {
      char left[8];
      char last[8];
      std::snprintf(left, sizeof left, "L%03d", r);
      std::snprintf(last, sizeof last, "E%03d", r);
      std::string row(static_cast<std::size_t>(width), '-');
      row.replace(0, 4, left);
      row.replace(static_cast<std::size_t>(width - 4), 4, last);
      text += row;
    }
    ProgramRun run;
    Sauce sauce;
    sauce.size = static_cast<uint32_t>(text.size());
    sauce.width = static_cast<uint16_t>(width);
    run.Add("WIDE.ANS", text + sauce.Bytes());
    const auto result = run.Go(kOpen + "dump:left hold:Right:700 wait:5 dump:right" + kLeave);
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const auto left = run.Lines("left");
    const auto right = run.Lines("right");
    ASSERT_GE(left.size(), 24u);
    ASSERT_GE(right.size(), 24u);
    EXPECT_EQ(left[1].substr(0, 4), "L002");
    EXPECT_EQ(right[0].substr(76, 4), "E001");
    EXPECT_EQ(right[23].substr(76, 4), "E024");
  }
}

TEST(SauceView, ColumnBarTellsWhereTheViewIs) {
  // The bar's text is in text memory from address 0, below the split.
  ProgramRun run;
  const std::string text = zctest::WidePageText();
  Sauce sauce;
  sauce.size = static_cast<uint32_t>(text.size());
  sauce.width = 160;
  run.Add("WIDE.ANS", text + sauce.Bytes());
  const auto result = run.Go(kOpen + "shot:left.png hold:Right:150 wait:5 shot:right.png" + kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  // The bar's thumb (yellow on blue full blocks) sits at the left, then at
  // the right end of its track.
  auto thumbColumns = [&](const zctest::RgbImage& shot) {
    std::vector<int> cells;
    for (int c = 0; c < 80; ++c)
      if (Rgb(shot, c * 9 + 4, 392) == 0xFFFF55) cells.push_back(c);
    return cells;
  };
  const auto atLeft = thumbColumns(run.Shot("left.png"));
  const auto atRight = thumbColumns(run.Shot("right.png"));
  ASSERT_FALSE(atLeft.empty());
  ASSERT_FALSE(atRight.empty());
  EXPECT_LT(atLeft.back(), atRight.front());
  EXPECT_EQ(atRight.back(), 78);
}

TEST(SauceView, LetterSpacingSetsTheCellWidthForTheView) {
  struct Case {
    const char* name;
    uint8_t flags;
    std::vector<std::string> options;
    int viewWidth;
    int selectorWidth;
  };
  const Case cases[] = {
      {"8 dots", 0x02, {}, 640, 720},
      {"9 dots over --dots 8", 0x04, {"--dots", "8"}, 720, 640},
      {"legacy", 0x00, {}, 720, 720},
      {"legacy with --dots 8", 0x00, {"--dots", "8"}, 640, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    Sauce sauce;
    sauce.size = 5;
    sauce.flags = c.flags;
    run.Add("ART.ANS", "hello" + sauce.Bytes());
    const auto result =
        run.Go(kOpen + "shot:view.png Esc wait:40 shot:selector.png Esc", c.options);
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const zctest::RgbImage view = run.Shot("view.png");
    EXPECT_EQ(view.width, c.viewWidth);
    EXPECT_EQ(view.height, 400);
    EXPECT_EQ(run.Shot("selector.png").width, c.selectorWidth);
  }
}

TEST(SauceView, FontNameVga50OpensIn50Rows) {
  for (const char* font : {"IBM VGA50", "IBM EGA43", "IBM VGA"}) {
    SCOPED_TRACE(font);
    ProgramRun run;
    Sauce sauce;
    sauce.size = 5;
    sauce.font = font;
    run.Add("ART.ANS", "hello" + sauce.Bytes());
    const auto result = run.Go(kOpen + "dump:view" + kLeave + " wait:5");
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const auto view = run.Lines("view");
    EXPECT_EQ(view.size(), std::string(font) == "IBM VGA" ? 25u : 50u);
    ASSERT_FALSE(view.empty());
    EXPECT_EQ(view[0].substr(0, 5), "hello");
  }
}

TEST(SauceView, SauceTextIsDrawnAsGlyphs) {
  // 13h and 14h in a title and an author, and typed into the search field:
  // their glyphs, in the row's own colour, and nothing shifted.
  ProgramRun run;
  Sauce sauce;
  sauce.title =
      "A\x13\x14"
      "B";
  sauce.author =
      "\x13\x0e"
      "C";
  sauce.size = 2;
  run.Add("ART.ANS", "hi" + sauce.Bytes());
  const auto result = run.Go("Down wait:2 dump:list attrs:list.attrs Esc");
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  const auto list = run.Lines("list");
  const auto attrs = run.Lines("list.attrs");
  ASSERT_GE(list.size(), 18u);
  ASSERT_GE(attrs.size(), 18u);
  // Row 18 is the highlighted file; the dump is UTF-8.
  EXPECT_NE(list[17].find("ART.ANS     \u2502A\u203C\u00B6B            \u2502\u203C\u266BC"),
            std::string::npos)
      << list[17];
  // Columns 48 to 51 and 65 to 67 in the highlight's yellow.
  for (int c : {48, 49, 50, 51, 65, 66, 67}) EXPECT_EQ(attrs[17].substr((c - 1) * 2, 2), "0E") << c;
}

TEST(SauceView, FileWithNothingBeforeItsRecordStaysUnopened) {
  // FileSize 0 in both; the first has content, the second none.
  for (const bool content : {true, false}) {
    SCOPED_TRACE(content ? "content" : "none");
    ProgramRun run;
    Sauce sauce;
    run.Add("ART.ANS", (content ? std::string("art here") : std::string()) + sauce.Bytes());
    const auto result = run.Go(kOpen + "dump:after" + kLeave);
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const auto after = run.Lines("after");
    ASSERT_FALSE(after.empty());
    if (content) {
      EXPECT_EQ(after[0].substr(0, 8), "art here");
    } else {
      ASSERT_GE(after.size(), 18u);
      EXPECT_NE(after[17].find("ART.ANS"), std::string::npos);  // still the selector
    }
  }
}

TEST(SauceView, TabShowsTheWholeRecordAndAnyKeyReturns) {
  ProgramRun run;
  Sauce sauce;
  sauce.title = "Harbour at dusk";
  sauce.author = "Quill";
  sauce.group = "Lantern";
  sauce.date = "19970412";
  sauce.size = 4;
  sauce.width = 132;
  sauce.height = 60;
  sauce.flags = 0x01 | 0x04 | 0x10;  // iCE, 9 dots, square
  sauce.font = "IBM VGA50";
  sauce.comments = {"first comment line", "second one"};
  run.Add("ART.ANS", "text" + sauce.Bytes());
  const auto result = run.Go("Down Tab wait:30 dump:record Up wait:30 dump:back Esc");
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  const auto record = run.Lines("record");
  std::string all;
  for (const auto& line : record) all += line + "\n";
  for (const char* expected :
       {"Harbour at dusk", "Quill", "Lantern", "1997-04-12", "Character, ANSi",
        "size            4 bytes", "132 x 60", "iCE colours on", "letter spacing 9 dots",
        "aspect square", "IBM VGA50", "first comment line", "second one"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
  // The key that closes it does not reach the selector: Up would move the
  // highlight from ART.ANS to "..".
  const auto back = run.Lines("back");
  ASSERT_GE(back.size(), 18u);
  EXPECT_NE(back[17].find("ART.ANS"), std::string::npos);
}

TEST(SauceView, TabOnAFileWithoutARecordSaysSo) {
  ProgramRun run;
  run.Add("PLAIN.TXT", "no record here");
  const auto result = run.Go("Down Tab wait:30 dump:record F1 wait:30 dump:back Esc");
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  const auto record = run.Lines("record");
  ASSERT_GE(record.size(), 3u);
  EXPECT_NE(record[2].find("no SAUCE record"), std::string::npos) << record[2];
  // F1 closed it without opening the help screen.
  const auto back = run.Lines("back");
  ASSERT_GE(back.size(), 18u);
  EXPECT_NE(back[17].find("PLAIN.TXT"), std::string::npos);
}

}  // namespace

TEST(SauceView, AWidthBelow80WrapsThePieceThere) {
  // Eighty digits before the record: the page, and the terminal a piece is
  // played on, are as wide as TInfo1 says when it is below 80.
  std::string digits;
  for (int i = 0; i < 80; ++i) digits.push_back(static_cast<char>('0' + i % 10));
  struct WidthCase {
    uint16_t width;
    std::vector<std::string> rows;
  };
  const WidthCase cases[] = {
      {40, {digits.substr(0, 40), digits.substr(40)}},
      {79, {digits.substr(0, 79), digits.substr(79)}},
      {80, {digits, ""}},
      {0, {digits, ""}},  // no width given
  };
  for (const WidthCase& test : cases) {
    for (const bool played : {false, true}) {
      SCOPED_TRACE(std::to_string(test.width) + (played ? " played" : " page"));
      ProgramRun run;
      Sauce sauce;
      sauce.size = 80;
      sauce.width = test.width;
      run.Add("NARROW.ANS", digits + sauce.Bytes());
      std::vector<std::string> options;
      if (played) options = {"--baud", "115200"};
      const auto result = run.Go(kOpen + "wait:20 dump:screen Space wait:2" + kLeave, options);
      ASSERT_EQ(result.exitCode, 0) << result.stderrText;
      const auto screen = run.Lines("screen");
      ASSERT_GE(screen.size(), 3u);
      for (std::size_t r = 0; r < test.rows.size(); ++r) {
        std::string row = test.rows[r];
        row.resize(80, ' ');
        EXPECT_EQ(screen[r], row) << "row " << r + 1;
      }
      EXPECT_EQ(screen[2], std::string(80, ' '));
    }
  }
}
