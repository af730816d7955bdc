// The 160-column graphics road.
#include "textart/wide_view.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "ansi/keyboard_state.h"
#include "ansi/scroll_view.h"
#include "graphics/graphics_device.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "textscreen/fade.h"

namespace zirconia {
namespace {

constexpr uint8_t kColourMask = 0x0F;

// The ROM font of a cell height through the video BIOS (INT 10h AX=1130h).
std::vector<uint8_t> RomFont(uint8_t height) {
  platform::Registers regs;
  regs.ax = 0x1130;
  regs.bx = height <= 8 ? 0x0300 : 0x0600;
  platform::Interrupt(0x10, regs);
  const uint8_t romHeight = height <= 8 ? 8 : 16;
  std::vector<uint8_t> rom(256u * romHeight);
  platform::MemCopyOut(rom.data(), platform::FarPtr{regs.bp, regs.es}, rom.size());
  return FitFont(rom, 256, romHeight, height);
}

void WaitForRetraceStart() {
  while (platform::PortIn(kInputStatusPort) & kVerticalRetraceBit) {
  }
  while (!(platform::PortIn(kInputStatusPort) & kVerticalRetraceBit)) {
  }
}

// Draws the screen from page scan line y and page column x / 8, reading
// each page row once from the block.
class WideScreen {
 public:
  WideScreen(GraphicsDevice& device, XmsPage& page, const CellFont& font)
      : device_(device), page_(page), font_(font), row_(kWideColumns * 2) {}
  WideScreen(const WideScreen&) = delete;
  WideScreen& operator=(const WideScreen&) = delete;

  void Draw(int32_t x, int32_t y) {
    if (x == shownX_ && y == shownY_) return;  // nothing moved: the screen is right
    shownX_ = x;
    shownY_ = y;
    const int32_t column = x / 8;
    const uint16_t count =
        static_cast<uint16_t>(std::clamp<int32_t>(page_.pageWidth - column, 0, kWideColumns));
    int32_t loadedRow = -1;
    for (int16_t line = 0; line < static_cast<int16_t>(kWideScreenHeight); ++line) {
      const int32_t scan = y + line;
      const int32_t row = scan / font_.height;
      if (row != loadedRow) {
        loadedRow = row;
        Load(row, column, count);
      }
      DrawCellLine(font_, page_.info.iceColours, row_.bytes(), kWideColumns,
                   static_cast<uint8_t>(scan % font_.height), pixels_.data());
      device_.PutRow(line, 0, static_cast<int16_t>(kWideScreenWidth), pixels_.data());
    }
  }

 private:
  void Load(int32_t row, int32_t column, uint16_t count) {
    for (std::size_t i = 0; i < kWideColumns * 2u; i += 2) {
      row_.bytes()[i] = kBlankCharacter;
      row_.bytes()[i + 1] = kBlankAttribute;
    }
    if (row < page_.storedRows && count > 0)
      XmsRead(page_.handle(), (static_cast<uint32_t>(row) * page_.pageWidth + column) * 2u,
              platform::AddressOf(row_.bytes()), count * 2u);
  }

  GraphicsDevice& device_;
  XmsPage& page_;
  const CellFont& font_;
  platform::HeapBlock row_;
  std::array<uint8_t, kWideScreenWidth> pixels_{};
  int32_t shownX_ = -1;
  int32_t shownY_ = -1;
};

}  // namespace

CellFont WideFont(const PageInfo& info, uint8_t cellHeight) {
  CellFont font;
  font.height = cellHeight;
  if (info.fontHeight > 0) {
    font.glyphs = info.fontGlyphs;
    font.bitmaps = FitFont(info.font, info.fontGlyphs, info.fontHeight, cellHeight);
  } else {
    font.bitmaps = RomFont(cellHeight);
  }
  return font;
}

void DrawCellLine(const CellFont& font, bool iceColours, const uint8_t* cells, uint16_t count,
                  uint8_t line, uint8_t* pixels) {
  const bool twoSets = font.glyphs == 512;
  for (uint16_t c = 0; c < count; ++c) {
    const uint8_t character = cells[c * 2];
    const uint8_t attribute = cells[c * 2 + 1];
    // With 512 glyphs attribute bit 3 picks the set and the foreground has 8 colours.
    const std::size_t glyph = character + (twoSets && (attribute & 0x08) ? 256u : 0u);
    const uint8_t foreground = attribute & (twoSets ? 0x07 : kColourMask);
    const uint8_t background = (attribute >> 4) & (iceColours ? kColourMask : 0x07);
    const uint8_t bits = font.bitmaps[glyph * font.height + line];
    for (int d = 0; d < 8; ++d) pixels[c * 8 + d] = (bits & (0x80 >> d)) ? foreground : background;
  }
}

ViewResult ShowWidePage(XmsPage& page, int32_t lines, uint8_t cellHeight) {
  GraphicsDevice device;
  device.Init(FindMode(kWideMode), true);

  // The 16 colours in DAC registers 0-15, from the file or as text shows
  // them; the fade palette carries them so the fades work on them.
  DacPalette& fade = FadePalette();
  DacPalette colours{};
  for (std::size_t i = 0; i < 16; ++i)
    colours[i] = page.info.hasPalette ? page.info.palette[i] : fade[kTextColourRegisters[i]];
  fade = colours;
  WriteScaledPalette(0, 0, 256);

  const CellFont font = WideFont(page.info, cellHeight);
  WideScreen screen(device, page, font);
  screen.Draw(0, 0);
  RunFade(FadeDirection::In, 255, false);

  // All 160 columns are on the screen: sideways movement is left for pages
  // wider than that.
  const ScrollGeometry geometry{
      lines,
      static_cast<uint16_t>(std::max<int32_t>(kMinPageWidth, page.pageWidth - kMinPageWidth)),
      static_cast<uint8_t>(kWideScreenHeight / cellHeight), cellHeight};
  KeyState().fill(0);
  InstallKeyboardHandler();
  ScrollState state;
  std::optional<ViewResult> end;
  while (!end) {
    ScrollStep(state, KeyState(), geometry);
    platform::DisableInterrupts();
    screen.Draw(state.scrollX, state.scrollY);
    WaitForRetraceStart();
    platform::EnableInterrupts();
    end = HeldKeysEnd(KeyState());
  }
  RemoveKeyboardHandler();
  RunFade(FadeDirection::Out, 25, false);
  device.Done();
  return *end;
}

}  // namespace zirconia
