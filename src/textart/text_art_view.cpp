// The viewer of binary text art: decode into the XMS page, choose the road
// by the BIN mode, show, and leave an 80x25 screen faded out.
#include "textart/text_art_view.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <optional>
#include <utility>

#include "ansi/ansi_view.h"
#include "ansi/interpret_ansi.h"
#include "ansi/text_frame.h"
#include "graphics/display_modes.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "textart/page_store.h"
#include "textart/tundra_decoder.h"
#include "textart/two_set_colours.h"
#include "textart/wide_view.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace zirconia {
namespace {

constexpr DisplayMode kWideDisplayMode = 7;  // 1280x1024
constexpr uint8_t kLoadingAttribute = 0x08;
constexpr int32_t kRowBytes = 160;
constexpr uint8_t kMaxCellHeight = 32;   // the most lines a character cell has
constexpr uint8_t kScanWidthKey = 0x11;  // W: a BIN of unknown width at 80 or 160 columns
constexpr uint8_t kSecondSetOnBit3 =
    0x04;  // map A (attribute bit 3 set) = block 1, map B = block 0

void VideoBios(platform::Registers& regs) {
  platform::Interrupt(0x10, regs);
}

// The file's glyphs into the adapter's character generator, fitted to the
// mode's cell height (INT 10h AX=1110h: ES:BP table, CX glyphs, DX first,
// BL block, BH bytes a glyph). With 512 glyphs the second set goes into
// block 1 and the character map select register lets attribute bit 3
// choose it; the palette registers of colours 8-15 then repeat 0-7, since
// that bit no longer brightens (unless bright backgrounds need them).
void LoadTextFont(const PageInfo& info, uint8_t cellHeight) {
  if (info.fontHeight == 0) return;
  const std::vector<uint8_t> fitted =
      FitFont(info.font, info.fontGlyphs, info.fontHeight, cellHeight);
  const std::size_t setBytes = std::size_t{256} * cellHeight;
  {
    const platform::HeapBlock table(setBytes);
    const platform::FarPtr address = platform::AddressOf(table.bytes());
    for (uint16_t set = 0; set < info.fontGlyphs / 256; ++set) {
      std::memcpy(table.bytes(), fitted.data() + set * setBytes, setBytes);
      platform::Registers regs;
      regs.ax = set == 0 ? 0x1110 : 0x1100;
      regs.es = address.segment;
      regs.bp = address.offset;
      regs.cx = 256;
      regs.dx = 0;
      regs.bx = static_cast<uint16_t>(cellHeight << 8 | set);
      VideoBios(regs);
    }
  }
  if (info.fontGlyphs == 512) {
    platform::PortOut(kSequencerIndexPort, kCharacterMapSelect);
    platform::PortOut(kSequencerDataPort, kSecondSetOnBit3);
    // With bright backgrounds the page's colours were shared out over the
    // entries before (ShareOutTwoSetColours).
    if (info.iceColours) return;
    for (uint8_t colour = 0; colour < 8; ++colour) {
      platform::Registers regs;
      regs.ax = 0x1000;
      regs.bx = static_cast<uint16_t>(kTextColourRegisters[colour] << 8 | (colour + 8));
      VideoBios(regs);
    }
  }
}

// The file's 16 colours into the fade palette at the DAC registers the
// text colours show through; the fade in writes them to the DAC.
void UseFilePalette(const PageInfo& info) {
  if (!info.hasPalette) return;
  for (std::size_t i = 0; i < 16; ++i) FadePalette()[kTextColourRegisters[i]] = info.palette[i];
}

// A 512-glyph page with bright backgrounds in text: the attributes it uses
// decide what each palette entry shows; its cells are rewritten to name
// those entries, and its palette becomes the entries' colours.
void ShareOutTwoSetColours(XmsPage& page, int32_t lines) {
  const uint32_t rowBytes = uint32_t{page.pageWidth} * 2;
  const platform::HeapBlock row(rowBytes);
  const platform::FarPtr address = platform::AddressOf(row.bytes());
  std::bitset<256> used;
  used.set(kBlankAttribute);  // the rows below the page
  for (int32_t r = 0; r < lines; ++r) {
    XmsRead(page.handle(), static_cast<uint32_t>(r) * rowBytes, address, rowBytes);
    for (uint32_t i = 1; i < rowBytes; i += 2) used.set(row.bytes()[i]);
  }
  std::array<DeviceColour, 16> colours = page.info.palette;
  if (!page.info.hasPalette) {
    for (std::size_t i = 0; i < 16; ++i) colours[i] = FadePalette()[kTextColourRegisters[i]];
  }
  const TwoSetColours plan = PlanTwoSetColours(used, colours);
  for (std::size_t e = 0; e < 16; ++e) page.info.palette[e] = colours[plan.entryColour[e]];
  page.info.hasPalette = true;
  bool same = true;
  for (std::size_t a = 0; a < 256; ++a) same = same && plan.attribute[a] == a;
  if (same) return;
  for (int32_t r = 0; r < lines; ++r) {
    const uint32_t offset = static_cast<uint32_t>(r) * rowBytes;
    XmsRead(page.handle(), offset, address, rowBytes);
    for (uint32_t i = 1; i < rowBytes; i += 2) row.bytes()[i] = plan.attribute[row.bytes()[i]];
    XmsWrite(page.handle(), address, offset, rowBytes);
  }
}

ViewResult ShowTextPage(XmsPage& page, int32_t lines, uint8_t cellHeight, ViewSession& session) {
  const ViewSettings& settings = session.settings;
  TextFrame frame;
  frame.cellDots = settings.cellDots != 0 ? settings.cellDots : page.info.cellDots;
  frame.show = settings.showPage;
  frame.fiftyRows = cellHeight <= 8;
  frame.iceColours = page.info.iceColours;
  frame.rowOffset = page.pageWidth;
  frame.prepare = [&page, cellHeight] {
    // The font load makes the cells its height: 400 / height rows.
    LoadTextFont(page.info, cellHeight);
    if (page.info.fontHeight > 0) UseCellHeight(cellHeight);
    UseFilePalette(page.info);
  };
  return ShowInTextFrame(frame, page.handle(), lines, page.pageWidth, session);
}

// PCBoard text goes through the ANSI interpreter into a page of 80 columns
// sized as the ANSI viewer sizes its own. Nothing when the page is refused.
std::optional<InterpretResult> InterpretPcBoardPage(DosSource& source, XmsPage& page,
                                                    int32_t lineLimit) {
  int32_t bufferRows = static_cast<int32_t>(uint32_t{XmsLargestFreeKb()} * 1024 / kRowBytes) - 1;
  if (lineLimit > 0) bufferRows = lineLimit;
  if (!page.Allocate(kMinPageWidth, bufferRows)) return std::nullopt;
  page.info = PageInfo{};
  page.info.width = kMinPageWidth;
  page.info.height = bufferRows;
  page.info.iceColours = ReadSauceTail(source).flags & 1;
  AnsiInterpreter interpreter(page, kMinPageWidth, bufferRows);
  interpreter.ClearPage();
  InterpretPcBoard(source, interpreter);
  return InterpretResult{interpreter.highWater, interpreter.ice};
}

// A Fast page filled to its bottom may have cut the text, as with ANSI:
// measured, then loaded as Big would load it, and what still does not fit
// is said before the view.
std::optional<InterpretResult> LoadWholePcBoard(std::string_view fileName, XmsPage& page,
                                                const InterpretResult& found, int32_t lineLimit) {
  if (found.highWater < page.info.height - 1) return found;
  const std::optional<int32_t> needed =
      MeasureRows(kMinPageWidth, [&](AnsiInterpreter& interpreter) {
        DosSource again(fileName);
        if (!again.IsOpen()) return false;
        InterpretPcBoard(again, interpreter);
        return true;
      });
  if (!needed || *needed <= found.highWater) return found;
  std::optional<InterpretResult> loaded = found;
  if (lineLimit > 0) {
    page.Free();
    const int32_t freeRows =
        static_cast<int32_t>(uint32_t{XmsLargestFreeKb()} * 1024 / kRowBytes) - 1;
    DosSource again(fileName);
    loaded = again.IsOpen() ? InterpretPcBoardPage(again, page, std::min(*needed, freeRows))
                            : std::nullopt;
    if (!loaded) {
      DosSource fast(fileName);
      loaded = InterpretPcBoardPage(fast, page, lineLimit);
    }
  }
  if (loaded && *needed > loaded->highWater) ShowCutNotice(loaded->highWater, *needed);
  return loaded;
}

DecodeResult Decode(TextArtFormat format, ByteSource& source, PageSink& sink, uint16_t binWidth) {
  switch (format) {
    case TextArtFormat::Bin:
      return DecodeBinOfWidth(source, sink, binWidth);
    case TextArtFormat::XBin:
      return DecodeXBin(source, sink);
    case TextArtFormat::Adf:
      return DecodeAdf(source, sink);
    case TextArtFormat::Idf:
      return DecodeIdf(source, sink);
    case TextArtFormat::Tundra:
      return DecodeTundra(source, sink);
    default:
      return {};
  }
}

}  // namespace

BinView ChooseBinView(BinMode binMode, uint16_t pageWidth, uint8_t fontHeight, bool wideAvailable) {
  BinView view;
  switch (binMode) {
    case BinMode::Text25:
      break;
    case BinMode::Text50:
      view.cellHeight = 8;
      break;
    case BinMode::Wide25:
      view.wide = true;
      break;
    case BinMode::Wide50:
      view.wide = true;
      view.cellHeight = 8;
      break;
    default:
      view.wide = pageWidth > kMinPageWidth;
      // Cells as tall as the file's font; shorter than 8 lines it is fitted
      // to 8, so that no more than 50 rows are on the screen.
      if (fontHeight > 0) view.cellHeight = std::clamp<uint8_t>(fontHeight, 8, kMaxCellHeight);
      break;
  }
  if (!wideAvailable) view.wide = false;
  return view;
}

namespace {

// One showing of the file; nothing when it does not decode or fit.
std::optional<ViewResult> ViewOnce(std::string_view fileName, TextArtFormat format,
                                   uint16_t binWidth, ViewSession& session) {
  const ViewSettings& settings = session.settings;
  platform::SetConsoleAttribute(kLoadingAttribute);
  platform::ClearScreen();

  XmsPage page;
  int32_t lines = -1;
  IceRequest textRequest = IceRequest::None;  // PCBoard text may ask with ESC[?33h/l
  {
    DosSource source(fileName);
    if (source.IsOpen()) {
      if (format == TextArtFormat::PcBoard) {
        std::optional<InterpretResult> found =
            InterpretPcBoardPage(source, page, settings.LineLimit());
        if (found) found = LoadWholePcBoard(fileName, page, *found, settings.LineLimit());
        if (found) {
          lines = found->highWater;
          textRequest = found->ice;
        }
      } else {
        const DecodeResult result = Decode(format, source, page, binWidth);
        if (Shown(result)) lines = result.rows;
      }
    }
  }
  if (lines < 0 || page.handle() == 0) {
    // Not a file of the format, an empty page, or one too large: back to
    // the selector.
    FadeOutToTextScreen();
    return std::nullopt;
  }
  page.Finish();
  page.info.iceColours = UseIceColours(settings.ice, textRequest, page.info.iceColours);

  SavePalette();
  const BinView view =
      ChooseBinView(settings.binMode, page.info.width, page.info.fontHeight,
                    ModeAvailable()[kWideDisplayMode] && settings.showPage == nullptr);
  // The width key works on a BIN whose record gives no width.
  session.reshowKey = format == TextArtFormat::Bin && !page.info.widthGiven ? kScanWidthKey : 0;
  session.reshowAsked = false;
  if (!view.wide && page.info.fontGlyphs == 512 && page.info.iceColours)
    ShareOutTwoSetColours(page, lines);
  const ViewResult result = view.wide ? ShowWidePage(page, lines, view.cellHeight, session)
                                      : ShowTextPage(page, lines, view.cellHeight, session);
  session.reshowKey = 0;
  RestorePalette();
  FadeOutToTextScreen();
  return result;
}

}  // namespace

ViewResult ViewTextArtFile(std::string_view fileName, TextArtFormat format, ViewSession& session) {
  // A BIN without a width in its record is 160 columns wide until the
  // width key makes it 80, and back.
  uint16_t binWidth = kDefaultBinWidth;
  for (;;) {
    const std::optional<ViewResult> result = ViewOnce(fileName, format, binWidth, session);
    if (!result) return ViewResult::BackToList;
    if (!std::exchange(session.reshowAsked, false)) return *result;
    binWidth = binWidth == kDefaultBinWidth ? kMinPageWidth : kDefaultBinWidth;
  }
}

}  // namespace zirconia
