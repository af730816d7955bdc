// ViewAnsiFile on the emulated PC, for the cases a user cannot easily set
// up: a listed file that cannot be read, and no XMS block for the page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ansi/ansi_interpreter.h"
#include "ansi/ansi_machine.h"
#include "ansi/ansi_view.h"
#include "ansi/keyboard_state.h"
#include "platform/machine.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

using platform::HostKey;
using zctest::kFrameMicros;

class ViewDriverTest : public zctest::AnsiMachineTest {
 protected:
  explicit ViewDriverTest(uint32_t xmsKb = 16384) : AnsiMachineTest(xmsKb) {
    InitTextOutputModule();
    InitFadeModule();
    InitAnsiModules();
  }

  // Text memory as it stood at the first wait at or after `frame`.
  void SnapshotAt(int frame) {
    host_.onWait = [this, frame](int64_t now) {
      if (now < frame * kFrameMicros || !snapshot_.empty()) return;
      const uint8_t* text = platform::TextMemory();
      snapshot_.assign(text, text + 26 * 160);
    };
  }

  std::vector<uint8_t> snapshot_;

 public:
  const zctest::TempDir& Directory() const { return directory; }
};

TEST_F(ViewDriverTest, UnreadableFileShowsAnEmptyPage) {
  const uint16_t freeKb = XmsLargestFreeKb();
  std::memset(platform::TextMemory(), 0xEE, 32768);
  SnapshotAt(8);
  host_.KeyAt(10, HostKey::Escape, true);
  ViewAnsiFile("MISSING.ANS", 0, 1000);
  ASSERT_EQ(snapshot_.size(), 26u * 160);
  for (std::size_t i = 0; i < snapshot_.size(); i += 2) {
    ASSERT_EQ(snapshot_[i], ' ') << "cell " << i / 2;
    ASSERT_EQ(snapshot_[i + 1], 0x07) << "cell " << i / 2;
  }
  // The block went back, and the screen is 80x25 again.
  EXPECT_EQ(XmsLargestFreeKb(), freeKb);
  EXPECT_EQ(TextRows(), 25);
  EXPECT_EQ(AnsiBufferHandle(), 0);
}

// Runs a view that must not start: no keyboard handler, no page, only the
// fade out, and the XMS memory as it was.
void ExpectNoView(ViewDriverTest& test, zctest::VirtualHost& host, int32_t lineLimit) {
  zctest::WriteFile(test.Directory() / "ART.ANS", "some art\r\n");
  const platform::FarPtr biosVector = platform::GetInterruptVector(9);
  const uint16_t freeKb = XmsLargestFreeKb();
  bool handlerSeen = false;
  host.onWait = [&](int64_t) {
    handlerSeen = handlerSeen || !(platform::GetInterruptVector(9) == biosVector);
  };
  const int64_t start = host.NowMicros();
  ViewAnsiFile("ART.ANS", 1, lineLimit);
  host.onWait = nullptr;
  EXPECT_FALSE(handlerSeen);
  EXPECT_LE(host.NowMicros() - start, 11 * kFrameMicros);  // ten palette writes
  EXPECT_EQ(TextRows(), 25);
  EXPECT_EQ(XmsLargestFreeKb(), freeKb);
}

TEST_F(ViewDriverTest, PageLargerThanABlockCanBeIsNotShown) {
  // 500000 rows would need 78126 KB; a 16-bit size would wrap to 12590.
  ExpectNoView(*this, host_, 500000);
}

class SmallXms : public ViewDriverTest {
 protected:
  SmallXms() : ViewDriverTest(64) {}
};

TEST_F(SmallXms, FastPageWithoutItsBlockIsNotShown) {
  // 1000 rows take 157 KB; only 64 are free.
  ExpectNoView(*this, host_, 1000);
}

}  // namespace
}  // namespace zirconia
