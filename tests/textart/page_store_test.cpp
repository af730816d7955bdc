// The text-art page store on the emulated PC: its size against free XMS,
// and clears that leave the page a cell-by-cell clear would.
#include "textart/page_store.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "ansi/ansi_machine.h"
#include "ansi/ansi_state_machine.h"
#include "textart/text_art.h"

namespace zirconia {
namespace {

class PageStore : public zctest::AnsiMachineTest {
 protected:
  explicit PageStore(uint32_t xmsKb = 16384) : AnsiMachineTest(xmsKb) {}
};

class ExactXms : public PageStore {
 protected:
  ExactXms() : PageStore(640) {}
};

TEST_F(ExactXms, APageThatFillsFreeMemoryExactlyIsTaken) {
  // 4096 rows of 160 bytes are 640 KB, all there is.
  ASSERT_EQ(XmsLargestFreeKb(), 640);
  XmsPage page;
  EXPECT_TRUE(page.Allocate(80, 4095));
  XmsPage more;
  EXPECT_FALSE(more.Allocate(80, 4096));
}

TEST_F(PageStore, PcBoardClearsLeaveOnlyTheTextAfterTheLast) {
  constexpr int32_t kRows = 2000;
  XmsPage page;
  ASSERT_TRUE(page.Allocate(80, kRows));
  AnsiInterpreter interpreter(page, 80, kRows);
  interpreter.ClearPage();
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "@CLS@@X1Fnew\r\n@CLS@last";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  MemorySource source(bytes);
  InterpretPcBoard(source, interpreter);
  page.Finish();
  const std::vector<uint8_t> block = ReadBlock(page.handle(), 0, 400 * 160);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 8),
            "l\x1f"
            "a\x1f"
            "s\x1f"
            "t\x1f");
  for (uint32_t i = 8; i < block.size(); i += 2) {
    ASSERT_EQ(block[i], ' ') << "cell " << i / 2;
    ASSERT_EQ(block[i + 1], 0x07) << "cell " << i / 2;
  }
}

}  // namespace
}  // namespace zirconia
