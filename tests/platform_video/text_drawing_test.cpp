// The renderer's fast text drawing against its cell-by-cell form: the same
// picture, pixel for pixel, whatever the adapter's text registers say.
#include <cstdint>
#include <random>
#include <string>

#include "platform/render/render_internal.h"
#include "video_fixture.h"

namespace videotest {
namespace {

using platform::AttributeController;
using platform::Crtc;
using platform::Sequencer;

class TextDrawingTest : public VideoTest {
 protected:
  // Every cell a random character and attribute, the font blocks too.
  void FillAtRandom(uint32_t seed) {
    std::mt19937 random(seed);
    uint8_t* text = vga().TextMemory();
    for (uint32_t i = 0; i < platform::kTextMemoryBytes; ++i)
      text[i] = static_cast<uint8_t>(random());
    uint8_t* font = vga().FontMemory();
    for (uint32_t i = 0x4000; i < 0x10000; ++i) font[i] = static_cast<uint8_t>(random());
  }
  // The first pixel where the two forms differ, or "" when none does.
  std::string Difference(int64_t frame) {
    LetAFramePass();
    platform::RgbImage fast;
    platform::RgbImage cells;
    platform::RenderText(vga(), frame, fast, platform::TextDrawing::Fastest);
    platform::RenderText(vga(), frame, cells, platform::TextDrawing::CellByCell);
    if (fast.width != cells.width || fast.height != cells.height) return "size";
    for (int y = 0; y < fast.height; ++y)
      for (int x = 0; x < fast.width; ++x)
        if (fast.At(x, y) != cells.At(x, y)) return std::to_string(x) + "," + std::to_string(y);
    return "";
  }
};

TEST_F(TextDrawingTest, EveryFormDrawsTheSamePicture) {
  struct Case {
    const char* name;
    uint16_t mode;
    bool eightDots;
    uint8_t panning;       // attribute register 13h
    uint8_t preset;        // preset row scan
    int cellHeight;        // 0: the mode's
    uint16_t start;        // start address, in cells
    uint16_t lineCompare;  // 0x3FF: no split
    bool lineGraphics;
    bool blink;
    bool twoFonts;
    int64_t frame;  // 16-31: blinking cells off
  };
  const Case cases[] = {
      {"80x25", 0x03, false, 0x08, 0, 0, 0, 0x3FF, true, true, false, 0},
      {"blink off phase", 0x03, false, 0x08, 0, 0, 0, 0x3FF, true, true, false, 20},
      {"no blink, no line graphics", 0x03, false, 0x08, 0, 0, 0, 0x3FF, false, false, false, 20},
      {"8-dot cells", 0x03, true, 0x08, 0, 0, 0, 0x3FF, false, true, false, 0},
      {"8-dot panned", 0x03, true, 0x03, 0, 0, 0, 0x3FF, false, true, false, 0},
      {"panned by one", 0x03, false, 0x00, 0, 0, 0, 0x3FF, true, true, false, 0},
      {"panned by eight", 0x03, false, 0x07, 0, 0, 0, 0x3FF, true, true, false, 0},
      {"scrolled, split, panned", 0x03, false, 0x03, 5, 0, 400, 200, true, true, false, 0},
      {"8-line cells", 0x03, false, 0x08, 3, 8, 0, 0x3FF, true, true, false, 0},
      {"14-line cells", 0x03, false, 0x08, 9, 14, 0, 0x3FF, true, true, false, 0},
      {"32-line cells", 0x03, false, 0x05, 20, 32, 0, 0x3FF, true, true, false, 0},
      {"rows that wrap round text memory", 0x03, false, 0x08, 0, 0, 0x3FD0, 0x3FF, true, true,
       false, 0},
      {"two fonts", 0x03, false, 0x08, 0, 0, 0, 0x3FF, true, true, true, 0},
      {"monochrome, underlined", 0x07, false, 0x08, 0, 0, 0, 0x3FF, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Int10(c.mode);
    Int10(0x0100, 0, 0x2000);  // no cursor
    FillAtRandom(c.mode + c.start);
    if (c.eightDots) vga().sequencer().SetRegister(1, 0x01);
    if (c.twoFonts) vga().sequencer().SetRegister(Sequencer::kCharacterMapSelect, 0x06);
    Crtc& crtc = vga().crtc();
    if (c.cellHeight > 0)
      crtc.SetRegister(
          Crtc::kMaxScanLine,
          static_cast<uint8_t>((crtc.Register(Crtc::kMaxScanLine) & 0xE0) | (c.cellHeight - 1)));
    crtc.SetRegister(Crtc::kPresetRowScan, c.preset);
    crtc.SetRegister(Crtc::kStartHigh, static_cast<uint8_t>(c.start >> 8));
    crtc.SetRegister(Crtc::kStartLow, static_cast<uint8_t>(c.start));
    crtc.SetRegister(Crtc::kLineCompare, static_cast<uint8_t>(c.lineCompare));
    AttributeController& attribute = vga().attribute();
    uint8_t control = attribute.Register(AttributeController::kModeControl) & ~0x0C;
    if (c.lineGraphics) control |= 0x04;
    if (c.blink) control |= 0x08;
    attribute.SetRegister(AttributeController::kModeControl, control);
    attribute.SetRegister(AttributeController::kPanning, c.panning);
    EXPECT_EQ(Difference(c.frame), "");
  }
}

}  // namespace
}  // namespace videotest
