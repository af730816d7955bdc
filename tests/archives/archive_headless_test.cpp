// Archives as the user meets them, through the whole program headless: a
// ZIP listed among the subdirectories, entered and left, its members listed
// with their SAUCE titles and opened by the ANSI and picture viewers, and
// members that refuse to open showing as the viewer shows any file it
// cannot open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archives/make_archive.h"
#include "support/png_read.h"
#include "support/process_spawner.h"

namespace {

using zctest::ReadLines;
using zctest::TempDir;

// Columns [first, first + count) (1-based) of a dump line, whose cells are
// UTF-8; anything outside ASCII reads as '?'.
std::string Columns(const std::string& line, int first, int count) {
  std::string cells;
  for (std::size_t i = 0; i < line.size();) {
    auto byte = static_cast<unsigned char>(line[i]);
    cells += byte < 0x80 ? static_cast<char>(byte) : '?';
    i += byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  }
  return cells.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count));
}

// The name (35-46) and title (48-63) of a list row; the list rows are 17-22.
std::string NameAt(const std::vector<std::string>& screen, int row) {
  return Columns(screen.at(static_cast<std::size_t>(row - 1)), 35, 12);
}
std::string TitleAt(const std::vector<std::string>& screen, int row) {
  return Columns(screen.at(static_cast<std::size_t>(row - 1)), 48, 16);
}

constexpr const char* kScript = R"(
import struct, zipfile
def sauce(title, author, size):
    record = b'SAUCE00' + title.ljust(35).encode() + author.ljust(20).encode()
    record = record.ljust(90, b' ') + struct.pack('<I', size) + b'\x01\x01\x50\x00\x19\x00'
    return b'\x1a' + record.ljust(128, b'\0')
hello = b'\x1b[1;33mHello from the pack\r\n'
picture = open('pic.gif', 'rb').read() if __import__('os').path.exists('pic.gif') else b'GIF89a'
with zipfile.ZipFile('Art Pack.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('hello.ans', hello + sauce('Packed sunrise', 'Painter', len(hello)))
    z.writestr('sub/inner.ans', b'inner')
    z.writestr('pic.gif', picture)
    z.writestr('bomb.ans', b' ' * (50 << 20))
    z.writestr('short.ans', b'\x1b[1;31mShort')
# short.ans declares more than its data holds (as a member split across
# volumes does): it cannot be read whole.
import struct
data = bytearray(open('Art Pack.zip', 'rb').read())
at = data.rindex(b'PK\x01\x02', 0, data.rindex(b'short.ans'))
data[at + 24:at + 28] = struct.pack('<I', 144608)
open('Art Pack.zip', 'wb').write(bytes(data))
)";

class ArchiveProgram : public testing::Test {
 protected:
  void SetUp() override {
    if (!zctest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(zctest::RunPython(art_.path(), kScript));
  }
  // Runs the key script and dumps the text screen at its end.
  std::vector<std::string> Dump(const std::string& keys, const std::string& name = "d") {
    zctest::RunResult run =
        zctest::RunHeadless({"--keys", keys + " dump:" + (out_ / name).string() + " Esc idle Esc",
                             art_.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return ReadLines(out_ / name);
  }

  TempDir art_, out_;
};

TEST_F(ArchiveProgram, AZipIsASubdirectoryWhoseMembersListWithTheirTitles) {
  std::vector<std::string> screen = Dump("idle");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(NameAt(screen, 17), "..          ");
  EXPECT_EQ(NameAt(screen, 18), "ARTPAC~1.ZIP");
  EXPECT_EQ(TitleAt(screen, 18), "Subdirectory    ");

  screen = Dump("idle Down Enter idle", "inside");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(NameAt(screen, 17), "..          ");
  EXPECT_EQ(NameAt(screen, 18), "SUB         ");
  EXPECT_EQ(NameAt(screen, 19), "BOMB.ANS    ");
  EXPECT_EQ(TitleAt(screen, 19), "Cannot be opened");
  EXPECT_EQ(NameAt(screen, 20), "HELLO.ANS   ");
  EXPECT_EQ(TitleAt(screen, 20), "Packed sunrise  ");
  EXPECT_EQ(NameAt(screen, 21), "PIC.GIF     ");

  // Into its subdirectory, then out twice: back among the host's entries.
  screen = Dump("idle Down Enter idle Down Enter idle", "sub");
  EXPECT_EQ(NameAt(screen, 18), "INNER.ANS   ");
  screen = Dump("idle Down Enter idle Down Enter idle Home Enter idle Home Enter idle", "out");
  EXPECT_EQ(NameAt(screen, 18), "ARTPAC~1.ZIP");
}

TEST_F(ArchiveProgram, AnAnsiMemberOpensInTheViewer) {
  std::vector<std::string> screen = Dump("idle Down Enter idle \"hello\" Enter wait:100");
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen[0].substr(0, 19), "Hello from the pack");
  // Past the limits, or not readable whole: the viewer's page for a file it
  // cannot open, empty, never the part that could be read.
  for (const char* name : {"bomb", "short"}) {
    screen = Dump("idle Down Enter idle \"" + std::string(name) + "\" Enter wait:100", name);
    ASSERT_EQ(screen.size(), 25u);
    for (const std::string& line : screen) EXPECT_EQ(line, std::string(80, ' ')) << name;
  }
}

TEST_F(ArchiveProgram, APictureMemberShowsAsTheSameFileOutside) {
  if (!zctest::HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  ASSERT_TRUE(zctest::RunIn(art_.path(), "convert -size 48x32 gradient:red-blue pic.gif"));
  ASSERT_TRUE(zctest::RunPython(art_.path(), kScript));
  std::filesystem::create_directory(art_ / "plain");
  std::filesystem::rename(art_ / "pic.gif", art_ / "plain" / "pic.gif");

  auto shoot = [&](const std::string& into, const std::string& name) {
    zctest::RunResult run = zctest::RunHeadless(
        {"--keys",
         "idle \"" + into + "\" Enter idle \"pic\" Enter idle shot:" + (out_ / name).string() +
             " Space idle Esc",
         art_.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return zctest::ReadPng(out_ / name);
  };
  zctest::RgbImage packed = shoot("artpac", "packed.png");
  zctest::RgbImage plain = shoot("plain", "plain.png");
  ASSERT_EQ(packed.width, 320);
  ASSERT_EQ(packed.height, 200);
  EXPECT_EQ(packed.rgb, plain.rgb);
  int lit = 0;
  for (uint8_t level : packed.rgb) lit += level > 0;
  EXPECT_GT(lit, 48 * 32 / 2) << "the picture shows";
}

// A pack's FILE_ID.DIZ gives its row a title, and Tab shows it whole with
// the ZIP comment; an archive nothing can be read from says so.
TEST(ArchiveRows, APackIsTitledByItsDescription) {
  if (!zctest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  TempDir art, out;
  ASSERT_TRUE(zctest::RunPython(art.path(), R"(
import zipfile
with zipfile.ZipFile('cool.zip', 'w') as z:
    z.writestr('file_id.diz', b'\r\n Cool Pack 1996  \r\nsecond line\r\n')
    z.writestr('art.ans', b'art')
    z.comment = b'Call our board'
open('junk.zip', 'wb').write(b'not an archive at all' * 20)
)"));
  zctest::RunResult run = zctest::RunHeadless(
      {"--keys", "idle dump:" + (out / "d").string() + " Esc", art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<std::string> screen = ReadLines(out / "d");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(NameAt(screen, 18), "COOL.ZIP    ");
  EXPECT_EQ(TitleAt(screen, 18), " Cool Pack 1996 ");
  EXPECT_EQ(NameAt(screen, 19), "JUNK.ZIP    ");
  EXPECT_EQ(TitleAt(screen, 19), "Damaged archive ");

  // Tab on it: the whole description and the comment.
  run = zctest::RunHeadless({"--keys",
                             "idle Down Tab idle dump:" + (out / "t").string() + " Esc Esc Esc",
                             art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  screen = ReadLines(out / "t");
  ASSERT_EQ(screen.size(), 25u);
  std::vector<std::string> expected = {
      "file_id.diz", "", " Cool Pack 1996", "second line", "", "comment", "Call our board"};
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Columns(screen[2 + i], 2, 20), (expected[i] + std::string(20, ' ')).substr(0, 20))
        << "row " << 3 + i;
}

// A pack of more members than the list holds says how many it shows; a
// member named in CP437 shows its own name; an ARJ, which nothing here can
// read, is listed as a file and says so when opened, never shown as text.
TEST(ArchiveRows, ACutListNamesAndArjSayWhatTheyAre) {
  if (!zctest::HaveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  TempDir art, out;
  ASSERT_TRUE(zctest::RunPython(art.path(), R"(
import zipfile
with zipfile.ZipFile('many.zip', 'w') as z:
    for i in range(5000):
        z.writestr('m%04d.ans' % i, b'x')
    z.writestr('caf\u00e9.ans', b'x')
# An ARJ main header (60h EAh, size, first header size 30, ...) and junk.
open('pack.arj', 'wb').write(b'\x60\xea\x22\x00\x1e\x0b\x01\x02' + b'\x1b[31m' * 40)
)"));
  auto dump = [&](const std::string& keys, const std::string& name) {
    zctest::RunResult run = zctest::RunHeadless(
        {"--keys", keys + " dump:" + (out / name).string() + " Esc idle Esc Esc",
         art.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return ReadLines(out / name);
  };
  const std::string rule = "\u00b7\u00b7\u00b7\u00b7\u00b7";  // the keys box's dotted rule
  std::vector<std::string> screen = dump("idle", "outside");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(NameAt(screen, 18), "MANY.ZIP    ");
  EXPECT_EQ(NameAt(screen, 19), "PACK.ARJ    ");
  EXPECT_EQ(TitleAt(screen, 19), "                ");
  EXPECT_NE(screen[20].find(rule), std::string::npos) << screen[20];

  screen = dump("idle \"many\" Enter idle", "inside");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(Columns(screen[20], 5, 18), "first 1499 of 5001") << screen[20];
  EXPECT_NE(screen[17].find("CAF\u00c9.ANS"), std::string::npos) << screen[17];
  screen = dump("idle \"many\" Enter idle Home Enter idle", "left");
  EXPECT_NE(screen[20].find(rule), std::string::npos) << "the rule again: " << screen[20];

  screen = dump("idle \"pack\" Enter idle", "arj");
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_NE(screen[11].find("ARJ archives cannot be read."), std::string::npos) << screen[11];
  for (const std::string& line : screen) EXPECT_EQ(line.find('['), std::string::npos) << line;
}

}  // namespace
