// InterpretAnsi on the emulated PC: the file read through DOS in 4096-byte
// blocks, the page written into an XMS block, and the cases where the file
// ends early or cannot be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ansi/ansi_machine.h"
#include "ansi/ansi_state_machine.h"
#include "ansi/interpret_ansi.h"
#include "ansi/page_sink.h"

namespace zirconia {
namespace {

constexpr uint8_t kMarker = 0xEE;
constexpr uint32_t kRowBytes = 160;

class InterpretFile : public zctest::AnsiMachineTest {
 protected:
  // Interprets `bytes` from a file into a marker-filled block of rows + 2
  // rows and gives back the whole block.
  std::vector<uint8_t> Interpret(const std::string& bytes, int32_t rows, int32_t& highWater) {
    return InterpretIntoBlock(bytes, rows, highWater, kMarker);
  }

  // The page the state machine gives for the same bytes, in the same
  // marker-filled block.
  static std::vector<uint8_t> Expected(const std::string& bytes, int32_t rows, int32_t& highWater) {
    zctest::ExpectedPage page = zctest::RenderPage(bytes, rows);
    highWater = page.highWater;
    std::vector<uint8_t> block((rows + 2) * kRowBytes, kMarker);
    std::copy(page.cells.begin(), page.cells.begin() + rows * kRowBytes, block.begin());
    return block;
  }
};

// A sequence that sets a position and colours and draws a letter; cut
// anywhere it changes the page differently.
const std::string kProbe = "\x1b[7;33H\x1b[1;33;44mX\x1b[0;5;31m\x1b[2CY\x1b[u";

TEST_F(InterpretFile, SequencesStraddlingBlockBoundariesGiveTheSamePage) {
  for (std::size_t shift = 0; shift <= kProbe.size(); ++shift) {
    // The probe starts `shift` bytes before the end of the first and of the
    // second block.
    std::string bytes(4096 - shift, 'a');
    bytes += kProbe;
    bytes += std::string(8192 - shift - bytes.size(), 'b');
    bytes += kProbe + "\r\nend of text\r\n";
    ASSERT_GT(bytes.size(), 8192u);

    int32_t highWater = -1;
    const std::vector<uint8_t> block = Interpret(bytes, 150, highWater);
    int32_t expectedHighWater = -1;
    ASSERT_EQ(block, Expected(bytes, 150, expectedHighWater)) << "shift " << shift;
    ASSERT_EQ(highWater, expectedHighWater) << "shift " << shift;
  }
}

TEST_F(InterpretFile, EndsAtCtrlZAndNeverDrawsTheRecordBehindIt) {
  std::string bytes(5000, 'x');
  bytes += "\r\nlast line\x1a";
  std::string record = "SAUCE00" + std::string(121, 'S');
  bytes += "\r\n\r\n" + record;
  int32_t highWater = -1;
  const std::vector<uint8_t> block = Interpret(bytes, 100, highWater);
  // 5000 x wrap over 62 full rows and 40 cells of row 63; the line ends on 64.
  EXPECT_EQ(highWater, 64);
  EXPECT_EQ(block[(63 * 80) * 2], 'l');
  for (uint32_t i = 0; i < 100 * kRowBytes; i += 2) ASSERT_NE(block[i], 'S') << "cell " << i / 2;
}

TEST_F(InterpretFile, FilesOfWholeBlocksAndEmptyFiles) {
  for (std::size_t size : {std::size_t{0}, std::size_t{4096}, std::size_t{8192}}) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(i % 81 == 80 ? '\n' : 'a' + i % 26);
    int32_t highWater = -1;
    const std::vector<uint8_t> block = Interpret(bytes, 200, highWater);
    int32_t expectedHighWater = -1;
    EXPECT_EQ(block, Expected(bytes, 200, expectedHighWater)) << size;
    EXPECT_EQ(highWater, expectedHighWater) << size;
  }
}

TEST_F(InterpretFile, MoreLinesThanThePageHoldsStayInsideIt) {
  std::string bytes;
  for (int line = 1; line <= 60; ++line) bytes += "line " + std::to_string(line) + "\r\n";
  bytes += std::string(300, 'w');  // wraps on the last row
  int32_t highWater = -1;
  const std::vector<uint8_t> block = Interpret(bytes, 40, highWater);
  EXPECT_EQ(highWater, 40);
  EXPECT_EQ(block[39 * kRowBytes], 'w');
  // The spare row behind the page and the rest of the block are untouched.
  for (uint32_t i = 40 * kRowBytes; i < block.size(); ++i) ASSERT_EQ(block[i], kMarker) << i;
}

TEST_F(InterpretFile, MissingFileLeavesBlockAndHighWaterAlone) {
  const uint32_t blockBytes = 12 * kRowBytes;
  const XmsHandle page = FilledBlock(blockBytes, kMarker);
  EXPECT_FALSE(InterpretAnsi("NOSUCH.ANS", page, 80, 10));
  const std::vector<uint8_t> block = ReadBlock(page, 0, blockBytes);
  EXPECT_EQ(block, std::vector<uint8_t>(blockBytes, kMarker));

  // The view driver's fallback blanks the rows instead.
  ClearAnsiBuffer(page, 80, 10);
  const std::vector<uint8_t> cleared = ReadBlock(page, 0, blockBytes);
  for (uint32_t i = 0; i < 10 * kRowBytes; i += 2) {
    ASSERT_EQ(cleared[i], ' ');
    ASSERT_EQ(cleared[i + 1], 0x07);
  }
  EXPECT_EQ(cleared[10 * kRowBytes], kMarker);
}

TEST_F(InterpretFile, TheHeapIsGivenBack) {
  // Many runs in a row must not use up the program's heap.
  zctest::WriteFile(directory / "SMALL.ANS", "\x1b[2J\x1b[1mhi\r\n");
  const XmsHandle page = FilledBlock(12 * kRowBytes, kMarker);
  for (int i = 0; i < 5000; ++i) {
    const auto found = InterpretAnsi("SMALL.ANS", page, 80, 10);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->highWater, 2);
  }
}

}  // namespace
}  // namespace zirconia
