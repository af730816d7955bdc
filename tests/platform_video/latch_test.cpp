// Registers the display takes once a frame: a sideways smooth scroll seen
// frame by frame, as a monitor shows it, in the textbook order (start
// address during the display, panning in the retrace) and in the wide text
// view's (start address as the retrace begins, panning after it); and the
// vertical scroll of preset row scan and copied rows.
#include <vector>

#include "platform/vga/vga.h"
#include "video_fixture.h"

namespace videotest {
namespace {

using platform::Crtc;
using platform::PortIn;
using platform::PortOut;

class LatchTest : public VideoTest {
 protected:
  void SetUp() override {
    Int10(0x0003);
    SetCrtc(Crtc::kOffset, 80);  // rows of 160 cells
    // One full block at column 40 of the first row: where it shows tells
    // how far the picture has moved.
    PutCellAt(40, 0xDB);
    // At each frame start, as the front ends present, the picture.
    host_.onWait = [this](int64_t) {
      const int64_t frame = vga().DisplayFrame();
      if (frame == lastFrame_) return;
      lastFrame_ = frame;
      shown_.push_back(BlockX());
    };
  }
  void SetCrtc(uint8_t index, uint8_t value) {
    PortOut(0x3D4, index);
    PortOut(0x3D5, value);
  }
  void PutCellAt(int cell, uint8_t code) {
    platform::TextMemory()[cell * 2] = code;
    platform::TextMemory()[cell * 2 + 1] = 0x0F;
  }
  // The first lit dot of the first scan line.
  int BlockX() {
    platform::RgbImage image = Render(8);
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, 0) != 0) return x;
    return -1;
  }
  static void WaitForRetraceEnd() {
    while (PortIn(0x3DA) & 0x08) {
    }
  }
  static void WaitForRetraceStart() {
    while (!(PortIn(0x3DA) & 0x08)) {
    }
  }
  void SetStart(int dots) {
    const int cell = dots / 9;
    SetCrtc(Crtc::kStartHigh, static_cast<uint8_t>(cell >> 8));
    SetCrtc(Crtc::kStartLow, static_cast<uint8_t>(cell));
  }
  // The flip-flop was left at the index by the last 3DAh read.
  static void SetPanning(int dots) {
    const int shift = dots % 9;
    PortOut(0x3C0, 0x33);
    PortOut(0x3C0, static_cast<uint8_t>(shift == 0 ? 8 : shift - 1));
  }
  // The dots moved in each frame shown once the scroll got going.
  std::vector<int> Steps() const {
    std::vector<int> steps;
    for (std::size_t i = 3; i + 1 < shown_.size(); ++i) steps.push_back(shown_[i] - shown_[i + 1]);
    return steps;
  }

  int64_t lastFrame_ = -1;
  std::vector<int> shown_;
};

TEST_F(LatchTest, TextbookOrderScrollsOneDotEveryFrame) {
  for (int dots = 0; dots < 40; ++dots) {
    WaitForRetraceEnd();
    SetStart(dots);  // during the display: taken at the next retrace start
    WaitForRetraceStart();
    SetPanning(dots);  // in the retrace: taken at its end
  }
  EXPECT_EQ(Steps(), std::vector<int>(Steps().size(), 1));
  EXPECT_GT(Steps().size(), 30u);
}

TEST_F(LatchTest, StartInTheRetraceAndPanningAfterItShowTogether) {
  // The wide text view's order: the start address as the retrace begins,
  // the panning once it has ended; the next frame takes both.
  for (int dots = 0; dots < 40; ++dots) {
    WaitForRetraceStart();
    SetStart(dots);
    WaitForRetraceEnd();
    SetPanning(dots);
  }
  EXPECT_EQ(Steps(), std::vector<int>(Steps().size(), 1));
}

TEST_F(LatchTest, PresetRowScanWrittenInTheRetraceShowsWithTheRowsCopiedAfterIt) {
  // Row r of a tall page holds a block at column r: each frame the program
  // sets the preset row scan in the retrace, then copies the rows from the
  // new first row, as a vertical smooth scroll does.
  SetCrtc(Crtc::kOffset, 40);
  std::vector<int> rowShown;
  host_.onWait = [&](int64_t) {
    const int64_t frame = vga().DisplayFrame();
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    // The dot column lit on the top scan line, and that line's row scan.
    platform::RgbImage image = Render(8);
    int x = 0;
    while (x < image.width && image.At(x, 0) == 0) ++x;
    rowShown.push_back(x / 9 * 16 + vga().Displayed().presetRowScan);
  };
  for (int y = 0; y < 64; ++y) {
    WaitForRetraceStart();
    SetCrtc(Crtc::kPresetRowScan, static_cast<uint8_t>(y % 16));
    WaitForRetraceEnd();
    uint8_t* text = platform::TextMemory();
    for (int r = 0; r < 26; ++r)
      for (int c = 0; c < 80; ++c) {
        text[(r * 80 + c) * 2] = c == y / 16 + r ? 0xDB : ' ';
        text[(r * 80 + c) * 2 + 1] = 0x0F;
      }
  }
  ASSERT_GT(rowShown.size(), 40u);
  for (std::size_t i = 3; i + 1 < rowShown.size(); ++i)
    EXPECT_EQ(rowShown[i + 1] - rowShown[i], 1) << i;
}

TEST_F(LatchTest, LineCompareCountsFromTheLineTheCounterMeetsIt) {
  host_.onWait = nullptr;
  // 80x25: the display's line 0 comes 37 lines after the frame starts.
  const double line = 900 / 28.322;
  auto atDisplayLine = [&](int64_t frame, int displayLine) {
    host_.now =
        vga().DisplayFrameStartMicros(frame) + static_cast<int64_t>((37 + displayLine) * line);
  };
  auto setLineCompare = [&](int value) {
    SetCrtc(0x18, static_cast<uint8_t>(value));
    SetCrtc(Crtc::kOverflow, static_cast<uint8_t>(0x0F | (value >> 4 & 0x10)));
    SetCrtc(Crtc::kMaxScanLine, static_cast<uint8_t>(0x0F | (value >> 3 & 0x40)));
  };
  // In a frame's retrace the frame before it is on show.
  auto shownInRetraceOf = [&](int64_t frame) {
    host_.now = vga().DisplayFrameStartMicros(frame) + 10;
    return vga().Displayed().lineCompare;
  };
  const int64_t f = vga().DisplayFrame() + 1;
  atDisplayLine(f, 100);
  setLineCompare(199);  // still ahead of the counter: this frame splits there
  EXPECT_EQ(shownInRetraceOf(f + 1), 199);
  atDisplayLine(f + 1, 300);
  setLineCompare(250);  // already passed: this frame keeps its split at 199
  EXPECT_EQ(shownInRetraceOf(f + 2), 199);
  EXPECT_EQ(shownInRetraceOf(f + 3), 250);
  atDisplayLine(f + 3, 300);
  setLineCompare(0x3FF);
  atDisplayLine(f + 3, 310);
  setLineCompare(290);  // passed as well: frame f + 3 met 250 before both
  EXPECT_EQ(shownInRetraceOf(f + 4), 250);
  atDisplayLine(f + 4, 300);
  setLineCompare(250);
  EXPECT_EQ(shownInRetraceOf(f + 5), 290);  // met at line 290 before the change
  // The picture splits where the frame on show did.
  PutCellAt(0, 0xDB);
  platform::RgbImage image = Render(8);
  EXPECT_EQ(image.At(0, 290), 0u);
  EXPECT_EQ(image.At(0, 291), 0xFFFFFFu);  // the split shows address 0
}

}  // namespace
}  // namespace videotest
