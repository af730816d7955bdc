// The 160-column graphics road.
#include "textart/wide_view.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "ansi/keyboard_state.h"
#include "ansi/scroll_view.h"
#include "ansi/view_pilot.h"
#include "graphics/graphics_device.h"
#include "graphics/retrace_wait.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "textscreen/fade.h"

namespace zirconia {
namespace {

constexpr uint8_t kColourMask = 0x0F;
constexpr int32_t kWideFramesPerSecond = 70;  // the display's refresh
constexpr uint16_t kCueLevel = 80;            // of the fade's 128
constexpr uint16_t kFullLevel = 128;
constexpr uint8_t kBarLines = 16;        // the position bar: a row of 8x16 cells
constexpr uint8_t kFirstPageEntry = 16;  // DAC entries of a page's own colours start here
constexpr int32_t kBlinkFrames = 16;     // frames a blink phase lasts, as text mode's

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

// Draws the screen from page scan line y and page column x / 8, reading
// each page row once from the block, with the position bar over the bottom
// cell lines while there is one.
class WideScreen {
 public:
  WideScreen(GraphicsDevice& device, XmsPage& page, const CellFont& font)
      : device_(device),
        page_(page),
        font_(font),
        barFont_{kBarLines, 256, RomFont(kBarLines)},
        row_(kWideColumns * 2),
        colours_(kWideColumns * 2) {}
  WideScreen(const WideScreen&) = delete;
  WideScreen& operator=(const WideScreen&) = delete;

  // Draws what changed since the last call: the page when it moved or its
  // blinking cells change phase, the bar when it comes, changes or goes.
  void Draw(int32_t x, int32_t y, const std::optional<ViewBar>& bar, bool blinkOff) {
    const bool moved = x != shownX_ || y != shownY_;
    const bool blinked = blinkSeen_ && blinkOff != shownBlinkOff_;
    const bool barChanged =
        bar.has_value() != shownBar_.has_value() ||
        (bar && (bar->text != shownBar_->text || bar->first != shownBar_->first));
    const int16_t pageLines =
        static_cast<int16_t>(bar ? kWideScreenHeight - kBarLines : kWideScreenHeight);
    if (moved || blinked) {
      blinkSeen_ = false;
      DrawPageLines(x, y, 0, pageLines, blinkOff);
    } else if (!bar && shownBar_) {
      DrawPageLines(x, y, pageLines - kBarLines, pageLines, blinkOff);
    }
    if (bar && (moved || blinked || barChanged)) DrawBarLines(*bar);
    shownX_ = x;
    shownY_ = y;
    shownBlinkOff_ = blinkOff;
    shownBar_ = bar;
  }

 private:
  void DrawPageLines(int32_t x, int32_t y, int16_t from, int16_t to, bool blinkOff) {
    const int32_t column = x / 8;
    const uint16_t count =
        static_cast<uint16_t>(std::clamp<int32_t>(page_.pageWidth - column, 0, kWideColumns));
    const bool ownColours = page_.colourHandle() != 0;
    int32_t loadedRow = -1;
    for (int16_t line = from; line < to; ++line) {
      const int32_t scan = y + line;
      const int32_t row = scan / font_.height;
      if (row != loadedRow) {
        loadedRow = row;
        Load(row, column, count);
      }
      DrawCellLine(font_, page_.info.iceColours, row_.bytes(), kWideColumns,
                   static_cast<uint8_t>(scan % font_.height), pixels_.data(),
                   ownColours ? colours_.bytes() : nullptr, blinkOff);
      device_.PutRow(line, 0, static_cast<int16_t>(kWideScreenWidth), pixels_.data());
    }
  }

  void DrawBarLines(const ViewBar& bar) {
    BarCells(bar, kWideColumns, barCells_.data());
    for (uint8_t line = 0; line < kBarLines; ++line) {
      DrawCellLine(barFont_, true, barCells_.data(), kWideColumns, line, pixels_.data());
      device_.PutRow(static_cast<int16_t>(kWideScreenHeight - kBarLines + line), 0,
                     static_cast<int16_t>(kWideScreenWidth), pixels_.data());
    }
  }

  void Load(int32_t row, int32_t column, uint16_t count) {
    uint8_t* cells = row_.bytes();
    for (std::size_t i = 0; i < kWideColumns * 2u; i += 2) {
      cells[i] = kBlankCharacter;
      cells[i + 1] = kBlankAttribute;
    }
    if (row < page_.storedRows && count > 0)
      XmsRead(page_.handle(), (static_cast<uint32_t>(row) * page_.pageWidth + column) * 2u,
              platform::AddressOf(cells), count * 2u);
    if (!page_.info.iceColours) {
      for (std::size_t i = 1; i < kWideColumns * 2u; i += 2) blinkSeen_ |= (cells[i] & 0x80) != 0;
    }
    if (page_.colourHandle() == 0) return;
    // The page's own colours come after the sixteen text colours; cells
    // past the decoded ones keep their attribute's colours.
    uint8_t* colours = colours_.bytes();
    for (std::size_t i = 0; i < kWideColumns * 2u; i += 2) {
      colours[i] = cells[i + 1] & kColourMask;
      colours[i + 1] = cells[i + 1] >> 4;
    }
    const uint16_t decoded =
        static_cast<uint16_t>(std::clamp<int32_t>(page_.info.width - column, 0, count));
    if (row >= page_.info.height || decoded == 0) return;
    XmsRead(page_.colourHandle(), (static_cast<uint32_t>(row) * page_.pageWidth + column) * 2u,
            platform::AddressOf(colours), decoded * 2u);
    for (std::size_t i = 0; i < decoded * 2u; ++i)
      colours[i] = static_cast<uint8_t>(colours[i] + kFirstPageEntry);
  }

  GraphicsDevice& device_;
  XmsPage& page_;
  const CellFont& font_;
  CellFont barFont_;
  platform::HeapBlock row_;
  platform::HeapBlock colours_;
  std::array<uint8_t, kWideScreenWidth> pixels_{};
  std::array<uint8_t, kWideColumns * 2> barCells_{};
  int32_t shownX_ = -1;
  int32_t shownY_ = -1;
  bool shownBlinkOff_ = false;
  bool blinkSeen_ = false;  // a blinking cell was in the rows drawn last
  std::optional<ViewBar> shownBar_;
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
                  uint8_t line, uint8_t* pixels, const uint8_t* colours, bool blinkOff) {
  const bool twoSets = font.glyphs == 512;
  for (uint16_t c = 0; c < count; ++c) {
    const uint8_t character = cells[c * 2];
    const uint8_t attribute = cells[c * 2 + 1];
    // With 512 glyphs attribute bit 3 picks the set and the foreground has 8 colours.
    const std::size_t glyph = character + (twoSets && (attribute & 0x08) ? 256u : 0u);
    uint8_t foreground = attribute & (twoSets ? 0x07 : kColourMask);
    uint8_t background = (attribute >> 4) & (iceColours ? kColourMask : 0x07);
    if (colours != nullptr) {
      foreground = colours[c * 2];
      background = colours[c * 2 + 1];
    }
    if (blinkOff && !iceColours && (attribute & 0x80)) foreground = background;
    const uint8_t bits = font.bitmaps[glyph * font.height + line];
    for (int d = 0; d < 8; ++d) pixels[c * 8 + d] = (bits & (0x80 >> d)) ? foreground : background;
  }
}

ViewResult ShowWidePage(XmsPage& page, int32_t lines, uint8_t cellHeight, ViewSession& session) {
  GraphicsDevice device;
  device.Init(FindMode(kWideMode), true);

  // The 16 colours in DAC registers 0-15, from the file or as text shows
  // them, and a page's own colours after them; the fade palette carries
  // them so the fades work on them.
  DacPalette& fade = FadePalette();
  DacPalette colours{};
  for (std::size_t i = 0; i < 16; ++i)
    colours[i] = page.info.hasPalette ? page.info.palette[i] : fade[kTextColourRegisters[i]];
  if (page.colourHandle() != 0) {
    const std::size_t own =
        std::min<std::size_t>(page.info.dacColours.size(), colours.size() - kFirstPageEntry);
    std::copy_n(page.info.dacColours.begin(), own, colours.begin() + kFirstPageEntry);
  }
  fade = colours;
  WriteScaledPalette(0, 0, 256);

  const CellFont font = WideFont(page.info, cellHeight);
  WideScreen screen(device, page, font);
  screen.Draw(0, 0, std::nullopt, false);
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
  ViewPilot pilot(session, geometry, kWideFramesPerSecond);
  std::optional<ViewResult> end;
  bool dimmed = false;
  int32_t frame = 0;
  while (!end) {
    end = pilot.Frame(KeyState(), state);
    const bool blinkOff = ++frame / kBlinkFrames % 2 == 1;
    platform::DisableInterrupts();
    screen.Draw(state.scrollX, state.scrollY, pilot.Bar(state), blinkOff);
    WaitForNextRetraceStart();
    // The cue at an end of the list: the screen dims for a moment.
    if (pilot.Cueing() != dimmed) {
      dimmed = pilot.Cueing();
      WriteScaledPalette(dimmed ? kCueLevel : kFullLevel, 0, 256);
    }
    platform::EnableInterrupts();
  }
  RemoveKeyboardHandler();
  RunFade(FadeDirection::Out, 25, false);
  device.Done();
  return *end;
}

}  // namespace zirconia
