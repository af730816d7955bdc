// The text-art viewer as a user meets it: the whole program run headless,
// a file opened from the selector under a BIN mode, and what the screen
// shows read back from dumps, attribute captures and screenshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/process_spawner.h"
#include "textart/art_bytes.h"

namespace zirconia {
namespace {

namespace fs = std::filesystem;
using zctest::Bytes;
using Pixel = zctest::RgbImage::Pixel;

constexpr Pixel kMagenta{255, 0, 255};  // the files' colour 1, 6-bit 63, 0, 63
constexpr Pixel kBlue{0, 0, 170};       // the default colour 1
constexpr Pixel kGreen{0, 170, 0};
constexpr Pixel kRed{170, 0, 0};

// One art file in a directory of its own, opened with Enter after typing
// the start of its name; `keys` follow ten frames after.
class ArtRun {
 public:
  ArtRun(const std::string& name, const Bytes& bytes) : name_(name) {
    zctest::WriteFile(dir_ / name, std::string(bytes.begin(), bytes.end()));
  }

  zctest::RunResult Run(const std::string& keys, const std::string& before = "",
                        std::vector<std::string> options = {}) {
    std::string script =
        "wait:700 " + before + " \"" + name_.substr(0, 3) + "\" Enter wait:10 " + keys;
    for (const char* kind : {"dump:", "shot:", "attrs:"}) {
      const std::string prefix = std::string(kind) + dir_.path().string() + "/";
      for (std::size_t at = script.find(kind); at != std::string::npos;
           at = script.find(kind, at + prefix.size()))
        script.replace(at, std::string(kind).size(), prefix);
    }
    options.insert(options.end(), {"--keys", script, dir_.path().string()});
    return zctest::RunHeadless(options);
  }

  fs::path File(const std::string& name) const { return dir_ / name; }
  std::vector<std::string> Lines(const std::string& name) const {
    return zctest::ReadLines(File(name));
  }

 private:
  zctest::TempDir dir_;
  std::string name_;
};

bool ShowsSelector(const std::vector<std::string>& dump) {
  return !dump.empty() && dump[0].find("ZiRCoNiA") != std::string::npos;
}

// 160 columns: row 1 holds blanks whose backgrounds mark columns 1, 151
// and 160; row 2 counts the columns in tens and has an X in column 151.
Bytes WideBin() {
  Bytes file;
  for (int c = 0; c < 160; ++c) {
    const uint8_t background = c == 0 ? 1 : c == 150 ? 2 : c == 159 ? 4 : 0;
    zctest::Append(file, {' ', static_cast<uint8_t>(background << 4)});
  }
  for (int c = 0; c < 160; ++c) {
    const char mark = c == 150 ? 'X' : c % 10 == 0 ? static_cast<char>('0' + c / 10 % 10) : '.';
    zctest::Append(file, {static_cast<uint8_t>(mark), 0x07});
  }
  for (int r = 2; r < 40; ++r) zctest::Append(file, Bytes(320, 0));
  return file;
}

TEST(TextArtViewer, WideBinInAutoShowsAllColumnsInOneShot) {
  ArtRun run("WIDE.BIN", WideBin());
  const zctest::RunResult result = run.Run("shot:wide.png dump:wide.txt Esc wait:40 dump:back.txt");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  EXPECT_EQ(run.Lines("wide.txt").at(0), "graphics mode 107h 1280x1024x256");
  const zctest::RgbImage shot = zctest::ReadPng(run.File("wide.png"));
  ASSERT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.At(4, 8), kBlue);
  EXPECT_EQ(shot.At(150 * 8 + 4, 8), kGreen);
  EXPECT_EQ(shot.At(159 * 8 + 4, 8), kRed);
  EXPECT_EQ(shot.At(158 * 8 + 4, 8), (Pixel{0, 0, 0}));
  EXPECT_TRUE(ShowsSelector(run.Lines("back.txt")));
}

// PCBoard text longer than the Fast page is loaded whole, as ANSI is.
TEST(TextArtViewer, LongPcBoardInFastShowsItsLastRow) {
  std::string text;
  for (int r = 1; r <= 1500; ++r) text += (r > 1 ? "\r\n@X0FROW " : "@X0FROW ") + std::to_string(r);
  ArtRun run("LONG.PCB", Bytes(text.begin(), text.end()));
  const zctest::RunResult result = run.Run("End wait:100 dump:end.txt Esc wait:40");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  const std::vector<std::string> lines = run.Lines("end.txt");
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[24].substr(0, 8), "ROW 1500");
  EXPECT_EQ(lines[23].substr(0, 8), "ROW 1499");
}

TEST(TextArtViewer, BinModeSettingPicksColumnsAndCellHeight) {
  struct Case {
    const char* what;
    const char* before;  // Alt-F3 presses from Auto
    std::vector<std::string> options;
    const char* mode;  // the dump's first line in graphics, or "" for text
    std::size_t textRows;
    Pixel secondCellLine;  // column 1, scan line 12: row 1 in 8-line cells, row 0 in 16
  };
  const Case cases[] = {
      {"160x25", "Alt-F3 Alt-F3 Alt-F3", {}, "graphics mode 107h 1280x1024x256", 0, kBlue},
      {"160x50",
       "Alt-F3 Alt-F3 Alt-F3 Alt-F3",
       {},
       "graphics mode 107h 1280x1024x256",
       0,
       Pixel{0, 0, 0}},
      {"80x50", "Alt-F3 Alt-F3", {}, "", 50, Pixel{0, 0, 0}},
      {"Auto without 1280x1024", "", {"--vesa-modes", "100,101,103,105"}, "", 25, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArtRun run("WIDE.BIN", WideBin());
    const zctest::RunResult result =
        run.Run("shot:wide.png dump:wide.txt Esc wait:40", c.before, c.options);
    ASSERT_EQ(result.exitCode, 125) << result.stderrText;
    const auto dump = run.Lines("wide.txt");
    if (*c.mode != 0) {
      EXPECT_EQ(dump.at(0), c.mode);
    } else {
      EXPECT_EQ(dump.size(), c.textRows);
    }
    EXPECT_EQ(zctest::ReadPng(run.File("wide.png")).At(4, 12), c.secondCellLine);
  }
}

TEST(TextArtViewer, WideBinIn80x25ScrollsSidewaysToColumn150) {
  ArtRun run("WIDE.BIN", WideBin());
  const zctest::RunResult result = run.Run(
      "dump:start.txt hold:Right:120 wait:5 dump:right.txt Esc wait:40 dump:back.txt", "Alt-F3");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  const auto start = run.Lines("start.txt");
  const auto right = run.Lines("right.txt");
  ASSERT_EQ(start.size(), 25u);
  EXPECT_EQ(start[1].substr(0, 12), "0.........1.");
  EXPECT_EQ(start[1].find('X'), std::string::npos);
  // The page's last 80 columns: column 151 is the 71st on the screen.
  ASSERT_EQ(right.size(), 25u);
  EXPECT_EQ(right[1].find('X'), 70u) << right[1];
  EXPECT_TRUE(ShowsSelector(run.Lines("back.txt")));
}

// A font of blanks whose 'A' is a solid block (and, with 512 glyphs, whose
// second 'A' fills only the lower half), and a palette whose colour 1 is
// magenta.
Bytes BlockFont(int glyphs) {
  Bytes font(static_cast<std::size_t>(glyphs) * 16, 0);
  for (int line = 0; line < 16; ++line) font['A' * 16 + line] = 0xFF;
  if (glyphs == 512)
    for (int line = 8; line < 16; ++line) font[(256 + 'A') * 16 + line] = 0xFF;
  return font;
}
Bytes MagentaPalette(int entries, int at) {
  Bytes palette(static_cast<std::size_t>(entries) * 3, 0);
  palette[at * 3] = 63;
  palette[at * 3 + 2] = 63;
  palette[7 * 3] = palette[7 * 3 + 1] = palette[7 * 3 + 2] = 42;
  return palette;
}
// Cells: 'A' in colour 1, a blank on background 1, 'A' in attribute 09h.
Bytes MarkedCells(int width, int rows) {
  Bytes cells = {'A', 0x01, ' ', 0x10, 'A', 0x09};
  cells.resize(static_cast<std::size_t>(width) * rows * 2, 0);
  return cells;
}

struct FontCase {
  const char* name;
  Bytes file;
  int columns;  // on the screen: 80 in text, 160 in graphics
  bool secondSet;
};

std::vector<FontCase> FontCases() {
  using zctest::XBinHeader;
  std::vector<FontCase> cases;
  cases.push_back({"ART.XB",
                   zctest::XBinFile({80, 30, 16, 0x03}, MagentaPalette(16, 1), BlockFont(256),
                                    MarkedCells(80, 30)),
                   80, false});
  cases.push_back({"TWO.XB",
                   zctest::XBinFile({80, 30, 16, 0x13}, MagentaPalette(16, 1), BlockFont(512),
                                    MarkedCells(80, 30)),
                   80, true});
  cases.push_back({"WIDE.XB",
                   zctest::XBinFile({160, 30, 16, 0x13}, MagentaPalette(16, 1), BlockFont(512),
                                    MarkedCells(160, 30)),
                   160, true});
  cases.push_back({"ART.ADF",
                   zctest::AdfFile(MagentaPalette(64, 1), BlockFont(256), MarkedCells(80, 30)), 80,
                   false});
  cases.push_back({"ART.IDF",
                   zctest::IdfFile(79, MarkedCells(80, 30), BlockFont(256), MagentaPalette(16, 1)),
                   80, false});
  return cases;
}

TEST(TextArtViewer, FilesDrawWithTheirOwnFontAndPalette) {
  for (const FontCase& c : FontCases()) {
    SCOPED_TRACE(c.name);
    ArtRun run(c.name, c.file);
    const zctest::RunResult result = run.Run("shot:art.png Esc wait:40 dump:back.txt");
    ASSERT_EQ(result.exitCode, 125) << result.stderrText;
    const zctest::RgbImage shot = zctest::ReadPng(run.File("art.png"));
    ASSERT_GT(shot.width, 0);
    const int cell = shot.width / c.columns;
    // The solid 'A' in the file's colour 1: every dot of its 8x16 cell.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(shot.At(x, y), kMagenta) << x << "," << y;
    // The blank on background 1.
    EXPECT_EQ(shot.At(cell + 4, 2), kMagenta);
    if (c.secondSet) {
      // Attribute bit 3 picks the second set: the lower half in colour 1.
      EXPECT_EQ(shot.At(2 * cell + 4, 3), (Pixel{0, 0, 0}));
      EXPECT_EQ(shot.At(2 * cell + 4, 12), kMagenta);
    }
    EXPECT_TRUE(ShowsSelector(run.Lines("back.txt")));
  }
}

TEST(TextArtViewer, CellsAreAsWideAsTheFileAsksAndEightDotsWithItsOwnFont) {
  auto bin = [](uint8_t flags) {
    Bytes file = MarkedCells(80, 25);
    zctest::Append(file, zctest::SauceTail(5, 40, flags, file.size()));
    return file;
  };
  struct Case {
    const char* name;
    Bytes file;
    int width;  // of the shot: 80 cells of 8 or 9 dots
  };
  const Case cases[] = {
      {"LEGACY.BIN", bin(0x00), 720},
      {"EIGHT.BIN", bin(0x02), 640},
      {"NINE.BIN", bin(0x04), 720},
      {"FONT.XB", zctest::XBinFile({80, 25, 16, 0x02}, {}, BlockFont(256), MarkedCells(80, 25)),
       640},
      {"BARE.XB", zctest::XBinFile({80, 25, 16, 0x00}, {}, {}, MarkedCells(80, 25)), 720},
      {"ART.ADF", zctest::AdfFile(MagentaPalette(64, 1), BlockFont(256), MarkedCells(80, 25)), 640},
      {"ART.IDF", zctest::IdfFile(79, MarkedCells(80, 25), BlockFont(256), MagentaPalette(16, 1)),
       640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtRun run(c.name, c.file);
    const zctest::RunResult result = run.Run("shot:art.png Esc wait:40");
    ASSERT_EQ(result.exitCode, 125) << result.stderrText;
    EXPECT_EQ(zctest::ReadPng(run.File("art.png")).width, c.width);
  }
}

// A font whose 'A' is a solid block of `height` lines and the rest blank:
// the cells below one another show where each starts.
Bytes SolidFont(int glyphs, int height) {
  Bytes font(static_cast<std::size_t>(glyphs) * height, 0);
  for (int line = 0; line < height; ++line) font['A' * height + line] = 0xFF;
  return font;
}

// Column 1 of `rows` rows of 'A' in colour 1 (blue) and row `blankRow`
// blank: the cell's height is where blue stops.
Bytes Column(int width, int rows, int blankRow) {
  Bytes cells(static_cast<std::size_t>(width) * rows * 2, 0);
  for (int r = 0; r < rows; ++r) {
    cells[static_cast<std::size_t>(r) * width * 2] = r == blankRow ? ' ' : 'A';
    cells[static_cast<std::size_t>(r) * width * 2 + 1] = 0x01;
  }
  return cells;
}

TEST(TextArtViewer, CellsAreAsTallAsTheFilesFont) {
  struct Case {
    const char* what;
    Bytes file;
    std::size_t textRows;  // in the dump; 0 for the 160-column view
    int cellHeight;
  };
  const Case cases[] = {
      {"14 lines in text: 28 rows",
       zctest::XBinFile({80, 40, 14, 0x02}, {}, SolidFont(256, 14), Column(80, 40, 1)), 28, 14},
      {"14 lines in the 160-column view",
       zctest::XBinFile({160, 80, 14, 0x02}, {}, SolidFont(256, 14), Column(160, 80, 1)), 0, 14},
      {"height 0 with a font: 16 lines",
       zctest::XBinFile({80, 40, 0, 0x02}, {}, SolidFont(256, 16), Column(80, 40, 1)), 25, 16},
      {"10 lines: 40 rows",
       zctest::XBinFile({80, 60, 10, 0x02}, {}, SolidFont(256, 10), Column(80, 60, 1)), 40, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArtRun run("TALL.XB", c.file);
    const zctest::RunResult result = run.Run("shot:tall.png dump:tall.txt Esc wait:40");
    ASSERT_EQ(result.exitCode, 125) << result.stderrText;
    const auto dump = run.Lines("tall.txt");
    if (c.textRows > 0) {
      EXPECT_EQ(dump.size(), c.textRows);
    } else {
      EXPECT_EQ(dump.at(0), "graphics mode 107h 1280x1024x256");
    }
    // Row 0 is solid blue for exactly cellHeight lines; row 1 is blank;
    // row 2 starts two cells down.
    const zctest::RgbImage shot = zctest::ReadPng(run.File("tall.png"));
    for (int y = 0; y < c.cellHeight; ++y) ASSERT_EQ(shot.At(3, y), kBlue) << y;
    EXPECT_EQ(shot.At(3, c.cellHeight), (Pixel{0, 0, 0}));
    EXPECT_EQ(shot.At(3, 2 * c.cellHeight - 1), (Pixel{0, 0, 0}));
    EXPECT_EQ(shot.At(3, 2 * c.cellHeight), kBlue);
  }
}

TEST(TextArtViewer, SecondGlyphSetWithBrightBackgroundsInText) {
  // 512 glyphs, non-blink: the second set's 'A' (its lower half) in colour
  // 4 on the bright background 12, whose entry that foreground takes, and a
  // first-set blank on bright background 9.
  Bytes font = BlockFont(512);
  Bytes cells = {'A', 0xCC, ' ', 0x90};
  cells.resize(80 * 30 * 2, 0);
  ArtRun run("TWO.XB", zctest::XBinFile({80, 30, 16, 0x1A}, {}, font, cells));
  const zctest::RunResult result = run.Run("shot:two.png Esc wait:40");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  const zctest::RgbImage shot = zctest::ReadPng(run.File("two.png"));
  ASSERT_EQ(shot.width, 640);
  EXPECT_EQ(shot.At(4, 3), (Pixel{255, 85, 85}));  // bright red above the glyph's half
  EXPECT_EQ(shot.At(4, 12), kRed);                 // the glyph in red, of eight colours
  EXPECT_EQ(shot.At(8 + 4, 3), (Pixel{85, 85, 255}));
}

TEST(TextArtViewer, PagesWiderThan320ColumnsShowTheirLastColumns) {
  // 420 columns; column 410 holds an X on a green background.
  Bytes cells(420 * 30 * 2, 0);
  cells[409 * 2] = 'X';
  cells[409 * 2 + 1] = 0x27;
  const Bytes file = zctest::XBinFile({420, 30, 16, 0x00}, {}, {}, cells);
  for (const char* before : {"", "Alt-F3"}) {
    SCOPED_TRACE(*before ? "80 columns" : "160 columns");
    ArtRun run("WIDE.XB", file);
    const zctest::RunResult result =
        run.Run("hold:Right:500 wait:30 shot:wide.png dump:wide.txt Esc wait:40", before);
    ASSERT_EQ(result.exitCode, 125) << result.stderrText;
    const zctest::RgbImage shot = zctest::ReadPng(run.File("wide.png"));
    if (*before) {
      // The last 80 columns: column 410 is the 70th on the screen.
      EXPECT_EQ(run.Lines("wide.txt").at(0).find('X'), 69u);
    } else {
      // The last 160 columns: column 410 is the 150th.
      EXPECT_EQ(shot.At(149 * 8, 15), kGreen);
    }
  }
}

TEST(TextArtViewer, BlinkingCellsBlinkInThe160ColumnView) {
  // A solid block in white, blinking; the rest blank.
  Bytes file(160 * 2 * 30, 0);
  file[0] = 0xDB;
  file[1] = 0x8F;
  ArtRun run("BLINK.BIN", file);
  const zctest::RunResult result =
      run.Run("shot:a.png wait:16 shot:b.png wait:16 shot:c.png Esc wait:40");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  const Pixel a = zctest::ReadPng(run.File("a.png")).At(3, 3);
  const Pixel b = zctest::ReadPng(run.File("b.png")).At(3, 3);
  const Pixel c = zctest::ReadPng(run.File("c.png")).At(3, 3);
  const Pixel white{255, 255, 255};
  const Pixel black{0, 0, 0};
  EXPECT_TRUE((a == white && b == black) || (a == black && b == white));
  EXPECT_EQ(a, c);
}

TEST(TextArtViewer, TheWideViewShowsWhereItIsWhileItMoves) {
  // 160 columns, 200 rows: the bar's blue shows on the bottom cell row
  // while the page moves and for a second after, then the page is back.
  ArtRun run("TALL.BIN", Bytes(160 * 2 * 200, 0));
  const zctest::RunResult result =
      run.Run("shot:before.png hold:Down:20 shot:moving.png wait:140 shot:after.png Esc wait:40");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  const Pixel black{0, 0, 0};
  EXPECT_EQ(zctest::ReadPng(run.File("before.png")).At(1279, 1020), black);
  const zctest::RgbImage moving = zctest::ReadPng(run.File("moving.png"));
  EXPECT_EQ(moving.At(1279, 1020), kBlue);
  EXPECT_EQ(moving.At(1279, 1007), black);  // only the bottom 16 lines
  EXPECT_EQ(zctest::ReadPng(run.File("after.png")).At(1279, 1020), black);
}

TEST(TextArtViewer, TundraColoursAreExactInThe160ColumnView) {
  // 'h' in 12 34 56 on B0 10 04, the 6-bit levels shown as 8-bit ones.
  Bytes file{24, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'};
  zctest::Append(file, {6, 0xDB, 0, 0x12, 0x34, 0x56, 0, 0xB0, 0x10, 0x04, ' '});
  ArtRun run("ART.TND", file);
  const zctest::RunResult result = run.Run("shot:art.png Esc wait:40", "Alt-F3 Alt-F3 Alt-F3");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  const zctest::RgbImage shot = zctest::ReadPng(run.File("art.png"));
  ASSERT_EQ(shot.width, 1280);
  auto level = [](int byte) { return static_cast<uint8_t>((byte >> 2) * 255 / 63); };
  EXPECT_EQ(shot.At(3, 3), (Pixel{level(0x12), level(0x34), level(0x56)}));
  EXPECT_EQ(shot.At(8 + 3, 3), (Pixel{level(0xB0), level(0x10), level(0x04)}));
}

TEST(TextArtViewer, WidthKeySwitchesABinWithoutARecordBetween160And80Columns) {
  // 80-column art: row 1 reads "first...", row 2 "second...".
  Bytes file;
  for (const std::string row : {"first", "second"}) {
    std::string text = row + std::string(80 - row.size(), '.');
    for (char ch : text) zctest::Append(file, {static_cast<uint8_t>(ch), 0x07});
  }
  for (int r = 2; r < 30; ++r) zctest::Append(file, Bytes(160, 0));
  Bytes withRecord = file;
  zctest::Append(withRecord, zctest::SauceTail(5, 80, 0, file.size()));

  ArtRun run("ART.BIN", file);
  const zctest::RunResult result =
      run.Run("dump:wide.txt W wait:80 dump:narrow.txt W wait:80 dump:again.txt Esc wait:40");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  EXPECT_EQ(run.Lines("wide.txt").at(0), "graphics mode 107h 1280x1024x256");
  const auto narrow = run.Lines("narrow.txt");
  ASSERT_EQ(narrow.size(), 25u);
  EXPECT_EQ(narrow[0].substr(0, 6), "first.");
  EXPECT_EQ(narrow[1].substr(0, 7), "second.");
  EXPECT_EQ(run.Lines("again.txt").at(0), "graphics mode 107h 1280x1024x256");

  // A width from the record stays.
  ArtRun given("ART.BIN", withRecord);
  const zctest::RunResult kept = given.Run("W wait:80 dump:kept.txt Esc wait:40");
  ASSERT_EQ(kept.exitCode, 125) << kept.stderrText;
  EXPECT_EQ(given.Lines("kept.txt").at(0), "graphics mode 107h 1280x1024x256");
}

TEST(TextArtViewer, IceColoursFromTheFileUnlessTheSettingSaysOtherwise) {
  struct Case {
    const char* what;
    uint8_t flags;       // SAUCE TFlags
    const char* before;  // Alt-F5: Auto, iCE, Blink
    Pixel background;    // of a cell in attribute C0h
  };
  const Case cases[] = {
      {"blink file", 0, "", kRed},
      {"iCE file", 1, "", Pixel{255, 85, 85}},
      {"blink file, iCE setting", 0, "Alt-F5", Pixel{255, 85, 85}},
      {"iCE file, blink setting", 1, "Alt-F5 Alt-F5", kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file(80 * 2 * 25, 0);
    file[0] = ' ';
    file[1] = 0xC0;
    zctest::Append(file, zctest::SauceTail(5, 40, c.flags, file.size()));
    ArtRun run("ICE.BIN", file);
    const zctest::RunResult result = run.Run("shot:ice.png Esc wait:40", c.before);
    ASSERT_EQ(result.exitCode, 125) << result.stderrText;
    EXPECT_EQ(zctest::ReadPng(run.File("ice.png")).At(3, 8), c.background);
  }
}

TEST(TextArtViewer, PcBoardColourCodesReachTheAttributes) {
  const std::string text = "gone@CLS@@X1Fhello@X4Eworld\x1b[0m!\r\n@X07@X0Cred";
  ArtRun run("ART.PCB", Bytes(text.begin(), text.end()));
  const zctest::RunResult result = run.Run("attrs:attrs.txt dump:text.txt Esc wait:40");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  const auto attrs = run.Lines("attrs.txt");
  const auto dump = run.Lines("text.txt");
  ASSERT_GE(attrs.size(), 2u);
  EXPECT_EQ(dump.at(0).substr(0, 12), "helloworld! ");
  EXPECT_EQ(attrs[0].substr(0, 24), "1F1F1F1F1F4E4E4E4E4E0707");
  EXPECT_EQ(attrs[1].substr(0, 8), "0C0C0C07");
}

TEST(TextArtViewer, TundraPagesShowInTheNearestTextColours) {
  // "hi" in bright yellow on red, then a bright cyan background: text
  // colours, so intensity backgrounds.
  Bytes file{24, 'T', 'U', 'N', 'D', 'R', 'A', '2', '4'};
  zctest::Append(file, {6, 'h', 0, 0xFF, 0xFF, 0x40, 0, 0xB0, 0x10, 0x00, 'i'});
  zctest::Append(file, {4, '!', 0, 0x50, 0xF0, 0xFF});
  ArtRun run("ART.TND", file);
  const zctest::RunResult result =
      run.Run("attrs:attrs.txt dump:text.txt shot:art.png Esc wait:40");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  EXPECT_EQ(run.Lines("text.txt").at(0).substr(0, 4), "hi! ");
  EXPECT_EQ(run.Lines("attrs.txt").at(0).substr(0, 8), "4E4EBE07");
  EXPECT_EQ(zctest::ReadPng(run.File("art.png")).At(2 * 9 + 1, 1), (Pixel{85, 255, 255}));
}

TEST(TextArtViewer, BadFilesGoBackToTheSelector) {
  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes tooLarge = Bytes(160 * 2 * 400, 0x41);  // 125 KB of cells with 64 KB of XMS
  const Case cases[] = {
      {"ZERO.XB", zctest::XBinFile({0, 25, 16, 0}, {}, {}, Bytes(100, 1))},
      {"NOTX.XB", Bytes{'N', 'O', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"EMPTY.IDF", zctest::IdfFile(79, {}, {}, {})},
      {"HUGE.BIN", tooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtRun run(c.name, c.file);
    const zctest::RunResult result = run.Run("wait:40 dump:back.txt", "", {"--xms", "64"});
    ASSERT_EQ(result.exitCode, 125) << result.stderrText;
    EXPECT_TRUE(ShowsSelector(run.Lines("back.txt")));
  }
}

}  // namespace
}  // namespace zirconia
