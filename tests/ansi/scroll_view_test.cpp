// DrawPage and ScrollView on the emulated PC: the frame copy into text
// memory, the preset row scan, interrupts held off across the frame, and
// what the viewer leaves behind when the user leaves it.
#include "ansi/scroll_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ansi/ansi_machine.h"
#include "ansi/keyboard_state.h"
#include "platform/machine.h"
#include "platform/render/render.h"
#include "platform/vga/input_status.h"
#include "platform/vga/vga.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

using platform::HostKey;
using zctest::kFrameMicros;

uint8_t ReadCrtc(uint8_t index) {
  platform::PortOut(0x3D4, index);
  return platform::PortIn(0x3D5);
}

void WriteCrtc(uint8_t index, uint8_t value) {
  platform::PortOut(0x3D4, index);
  platform::PortOut(0x3D5, value);
}

class ScrollViewTest : public zctest::AnsiMachineTest {
 protected:
  ScrollViewTest() {
    host_.onWait = [this](int64_t) {
      if (machine_.InterruptsEnabled()) ++waitsWithInterrupts_;
    };
  }

  // A page whose every cell names its row: character = row, attribute =
  // column, so any misplaced copy shows.
  XmsHandle RowNumberedPage(int32_t rows) {
    std::vector<uint8_t> cells((rows + 1) * 160);
    for (int32_t r = 1; r <= rows + 1; ++r)
      for (int c = 1; c <= 80; ++c) {
        cells[((r - 1) * 80 + c - 1) * 2] = static_cast<uint8_t>(r);
        cells[((r - 1) * 80 + c - 1) * 2 + 1] = static_cast<uint8_t>(c);
      }
    XmsHandle handle = FilledBlock(static_cast<uint32_t>(cells.size()), 0);
    WriteBlock(handle, 0, cells);
    return handle;
  }

  // Checks that text memory holds page rows first.. first + count - 1 and
  // that the cells after them are untouched (0xEE).
  void ExpectRowsShown(int32_t first, int count) {
    const uint8_t* text = platform::TextMemory();
    for (int i = 0; i < count; ++i)
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(text[(i * 80 + c - 1) * 2], static_cast<uint8_t>(first + i))
            << "screen row " << i;
        ASSERT_EQ(text[(i * 80 + c - 1) * 2 + 1], c);
      }
    EXPECT_EQ(text[count * 160], 0xEE);
  }

  int waitsWithInterrupts_ = 0;
  ViewSession session_;
};

TEST_F(ScrollViewTest, DrawPageCopiesOneRowMoreThanTheScreenAndSetsTheScanLine) {
  struct Case {
    uint8_t textRows;
    int32_t y;
    int32_t firstRow;
    uint8_t fine;
  };
  const Case cases[] = {
      {0, 0, 1, 0}, {0, 37, 3, 5}, {0, 16 * 40 + 15, 41, 15}, {1, 83, 11, 3}, {1, 7, 1, 7}};
  XmsHandle handle = RowNumberedPage(120);
  for (const Case& c : cases) {
    SetTextRows(c.textRows);
    std::memset(platform::TextMemory(), 0xEE, 32768);
    WriteCrtc(0x08, 0xA0 | 0x1F);  // bits 5-7 belong to the adapter and stay
    const int waitsBefore = waitsWithInterrupts_;
    DrawPage(handle, 80, 0, c.y);
    ExpectRowsShown(c.firstRow, TextRows() + 1);
    EXPECT_EQ(ReadCrtc(0x08), 0xA0 | c.fine) << "y " << c.y;
    // Interrupts were off for every wait of the frame, and are on again.
    EXPECT_EQ(waitsWithInterrupts_, waitsBefore);
    EXPECT_TRUE(machine_.InterruptsEnabled());
    // It returns as the vertical retrace begins.
    EXPECT_TRUE(machine_.vga().InputStatusNow() & platform::kStatusRetrace);
  }
}

TEST_F(ScrollViewTest, WidePageMovesByStartAddressAndPanningAboveASplit) {
  // A 160-cell page: its rows whole at a pitch of 160 cells below the
  // column bar at address 0; the first cell shown from the start address,
  // the dots within it from the panning; the screen split above the last
  // text row. Cell (r, c) holds character r and attribute c.
  struct Case {
    uint8_t textRows;
    int32_t x;
    int32_t y;
    uint16_t start;  // in cells
    uint8_t panning;
    uint16_t lineCompare;
    int32_t firstRow;
  };
  const Case cases[] = {
      {0, 0, 0, 160, 8, 383, 1},        // 9 dots: 8 is no shift
      {0, 13, 0, 161, 3, 383, 1},       // column 2, 4 dots in
      {0, 9 * 80, 37, 240, 8, 383, 3},  // the last screenful across
      {1, 20, 83, 162, 1, 391, 11},     // 80x50: 8-line rows
  };
  const int32_t rows = 60;
  std::vector<uint8_t> cells((rows + 1) * 320);
  for (int32_t r = 1; r <= rows + 1; ++r)
    for (int c = 1; c <= 160; ++c) {
      cells[((r - 1) * 160 + c - 1) * 2] = static_cast<uint8_t>(r);
      cells[((r - 1) * 160 + c - 1) * 2 + 1] = static_cast<uint8_t>(c);
    }
  XmsHandle handle = FilledBlock(static_cast<uint32_t>(cells.size()), 0);
  WriteBlock(handle, 0, cells);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    SetTextRows(c.textRows);
    std::memset(platform::TextMemory(), 0xEE, 32768);
    DrawPage(handle, 160, c.x, c.y);
    const platform::Vga& vga = machine_.vga();
    EXPECT_EQ(vga.crtc().StartAddress(), c.start);
    EXPECT_EQ(vga.crtc().Offset(), 80);
    EXPECT_EQ(vga.attribute().Register(0x13), c.panning);
    EXPECT_TRUE(vga.attribute().Register(0x10) & 0x20);  // no panning below the split
    const uint16_t lineCompare =
        ReadCrtc(0x18) | (ReadCrtc(0x07) & 0x10) << 4 | (ReadCrtc(0x09) & 0x40) << 3;
    EXPECT_EQ(lineCompare, c.lineCompare);
    // Rows below the bar: the screen's rows less one, and one more.
    const uint8_t* text = platform::TextMemory();
    for (int i = 0; i < TextRows(); ++i)
      ASSERT_EQ(text[(i + 1) * 320], static_cast<uint8_t>(c.firstRow + i)) << i;
    EXPECT_EQ(text[(TextRows() + 1) * 320], 0xEE);
    EXPECT_EQ(text[1], 0x1F);  // the bar's own colours
  }
}

TEST_F(ScrollViewTest, SidewaysScrollShowsOneDotMoreEveryFrame) {
  // What the display shows at each frame start, as a front end presents
  // it, while DrawPage moves a page one dot a frame: a 160-cell page (rows
  // whole at its own pitch: start address and panning) and a 161-cell one
  // (82-cell windows copied from the first column: copy and panning).
  // Cell (r, c) of the page is a full block in colour c % 16.
  for (const uint16_t width : {uint16_t{160}, uint16_t{161}}) {
    SCOPED_TRACE(width);
    const int32_t rows = 30;
    std::vector<uint8_t> cells(static_cast<std::size_t>(rows + 1) * width * 2);
    for (int32_t r = 0; r <= rows; ++r)
      for (int c = 0; c < width; ++c) {
        cells[(r * width + c) * 2] = 0xDB;
        cells[(r * width + c) * 2 + 1] = static_cast<uint8_t>(c == 40 ? 0x0F : 0x01);
      }
    XmsHandle handle = FilledBlock(static_cast<uint32_t>(cells.size()), 0);
    WriteBlock(handle, 0, cells);
    std::vector<int> shown;  // where the white column 40 starts on screen
    int64_t lastFrame = machine_.vga().DisplayFrame();
    host_.onWait = [&](int64_t) {
      const int64_t frame = machine_.vga().DisplayFrame();
      if (frame == lastFrame) return;
      lastFrame = frame;
      platform::RgbImage image;
      platform::RenderScreen(machine_.vga(), 8, image);
      int x = 0;
      while (x < image.width && image.At(x, 20) != 0xFFFFFFu) ++x;
      shown.push_back(x);
    };
    for (int32_t x = 0; x < 40; ++x) DrawPage(handle, width, x, 0);
    host_.onWait = nullptr;
    ASSERT_GT(shown.size(), 30u);
    for (std::size_t i = 2; i + 1 < shown.size(); ++i)
      EXPECT_EQ(shown[i] - shown[i + 1], 1)
          << "frame " << i << ": " << shown[i] << " then " << shown[i + 1];
  }
}

TEST_F(ScrollViewTest, DrawPageReturnsOncePerFrame) {
  XmsHandle handle = RowNumberedPage(40);
  DrawPage(handle, 80, 0, 0);
  const int64_t start = host_.NowMicros();
  for (int i = 0; i < 70; ++i) DrawPage(handle, 80, 0, i);
  const int64_t elapsed = host_.NowMicros() - start;
  EXPECT_NEAR(static_cast<double>(elapsed), 1e6, kFrameMicros / 2.0);
}

TEST_F(ScrollViewTest, LeavingRestoresTheKeyboardAndShowsTheTopFadedOut) {
  const platform::FarPtr biosVector = platform::GetInterruptVector(9);
  XmsHandle handle = RowNumberedPage(200);
  // Scroll down, then leave with Esc while the page still moves.
  host_.KeyAt(5, HostKey::PageDown, true);
  host_.KeyAt(40, HostKey::PageDown, false);
  host_.KeyAt(42, HostKey::Escape, true);
  host_.KeyAt(45, HostKey::Escape, false);
  std::memset(platform::TextMemory(), 0xEE, 32768);
  ScrollView(handle, 200, 80, session_);

  EXPECT_EQ(platform::GetInterruptVector(9), biosVector);
  EXPECT_EQ(ReadCrtc(0x08) & 0x1F, 0);
  ExpectRowsShown(1, 26);
  // The palette is black.
  platform::PortOut(0x3C7, 0);
  for (int i = 0; i < 256 * 3; ++i) ASSERT_EQ(platform::PortIn(0x3C9), 0) << "DAC byte " << i;
  // The handler kept the keyboard until Esc was let go, so the BIOS got
  // none of its repeats.
  EXPECT_EQ(KeyState()[kScanEscape], 0);
  EXPECT_FALSE(platform::KeyWaiting());
  // The frame Esc is let go, the fade's 7 writes and the last DrawPage.
  EXPECT_NEAR(static_cast<double>(host_.NowMicros()), 45.0 * kFrameMicros + 9 * kFrameMicros,
              2.0 * kFrameMicros);
}

TEST_F(ScrollViewTest, KeysHeldBeforeTheViewerCountAsUp) {
  XmsHandle handle = RowNumberedPage(200);
  KeyState()[kScanEnter] = 1;  // left over from the last viewer
  host_.KeyAt(3, HostKey::Enter, true);
  ScrollView(handle, 200, 80, session_);
  EXPECT_GE(host_.NowMicros(), 3 * kFrameMicros);
}

}  // namespace
}  // namespace zirconia
