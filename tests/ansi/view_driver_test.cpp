// ViewAnsiFile on the emulated PC, for the cases a user cannot easily set
// up: a listed file that cannot be read, and no XMS block for the page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ansi/ansi_machine.h"
#include "ansi/ansi_state_machine.h"
#include "ansi/ansi_view.h"
#include "ansi/interpret_ansi.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

using platform::HostKey;
using zctest::kFrameMicros;

class ViewDriverTest : public zctest::AnsiMachineTest {
 protected:
  explicit ViewDriverTest(uint32_t xmsKb = 16384) : AnsiMachineTest(xmsKb) {}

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
  ViewSession session;
  ViewAnsiFile("MISSING.ANS", session);
  ASSERT_EQ(snapshot_.size(), 26u * 160);
  for (std::size_t i = 0; i < snapshot_.size(); i += 2) {
    ASSERT_EQ(snapshot_[i], ' ') << "cell " << i / 2;
    ASSERT_EQ(snapshot_[i + 1], 0x07) << "cell " << i / 2;
  }
  // The block went back, and the screen is 80x25 again.
  EXPECT_EQ(XmsLargestFreeKb(), freeKb);
  EXPECT_EQ(TextRows(), 25);
}

// What the screen is while the page is shown, in both text modes: the
// chosen rows, no cursor, 80-cell rows, the palette faded in; and 80x25
// with a black palette once the view is over.
TEST_F(ViewDriverTest, ThePageIsShownInTheChosenModeWithoutACursor) {
  struct Case {
    TextMode textMode;
    int rows;
    uint8_t maxScanLine;
  };
  const Case cases[] = {{TextMode::Rows25, 25, 15}, {TextMode::Rows50, 50, 7}};
  zctest::WriteFile(directory / "ART.ANS", "\x1b[1;31mart\r\n");
  for (std::size_t i = 0; i < 256; ++i) FadePalette()[i] = {10, 20, 30};
  for (const Case& c : cases) {
    const int64_t start = host_.NowMicros();
    const int startFrame = static_cast<int>(start / kFrameMicros);
    bool seen = false;
    host_.onWait = [&](int64_t now) {
      if (seen || now < start + 12 * kFrameMicros) return;
      seen = true;
      const platform::Vga& vga = machine_.vga();
      EXPECT_EQ(vga.TextRows(), c.rows) << int(c.textMode);
      EXPECT_EQ(vga.crtc().Register(0x09) & 0x1F, c.maxScanLine) << int(c.textMode);
      EXPECT_NE(vga.crtc().Register(0x0A) & 0x20, 0) << "cursor shown, mode " << int(c.textMode);
      EXPECT_EQ(vga.crtc().Register(0x13), 40) << int(c.textMode);
      EXPECT_EQ(vga.dac().Color(4), (platform::DacColor{10, 20, 30})) << int(c.textMode);
      EXPECT_EQ(vga.TextCell(0, 0), 0x0C61) << int(c.textMode);
    };
    host_.KeyAt(startFrame + 14, HostKey::Escape, true);
    host_.KeyAt(startFrame + 15, HostKey::Escape, false);
    ViewSession session;
    session.settings.textMode = c.textMode;
    ViewAnsiFile("ART.ANS", session);
    host_.onWait = nullptr;
    EXPECT_TRUE(seen);
    EXPECT_EQ(machine_.vga().TextRows(), 25);
    EXPECT_EQ(TextRows(), 25);
    EXPECT_EQ(machine_.vga().dac().Color(4), platform::DacColor{}) << int(c.textMode);
  }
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
  ViewSession session;
  session.settings = {.textMode = TextMode::Rows50, .fastRows = lineLimit};
  ViewAnsiFile("ART.ANS", session);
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
