// The viewer of binary text art: decode into the XMS page, choose the road
// by the BIN mode, show, and leave an 80x25 screen faded out.
#include "textart/text_art_view.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "ansi/ansi_view.h"
#include "ansi/interpret_ansi.h"
#include "ansi/text_frame.h"
#include "graphics/display_modes.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "textart/page_store.h"
#include "textart/wide_view.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace zirconia {
namespace {

constexpr DisplayMode kWideDisplayMode = 7;  // 1280x1024
constexpr uint8_t kLoadingAttribute = 0x08;
constexpr int32_t kRowBytes = 160;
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
// that bit no longer brightens.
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

ViewResult ShowTextPage(XmsPage& page, int32_t lines, uint8_t cellHeight) {
  TextFrame frame;
  frame.fiftyRows = cellHeight <= 8;
  frame.iceColours = page.info.iceColours;
  frame.rowOffset = page.pageWidth;
  frame.prepare = [&page] {
    LoadTextFont(page.info, CharHeight());
    UseFilePalette(page.info);
  };
  return ShowInTextFrame(frame, page.handle(), lines, page.pageWidth);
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

DecodeResult Decode(TextArtFormat format, ByteSource& source, PageSink& sink) {
  switch (format) {
    case TextArtFormat::Bin:
      return DecodeBin(source, sink);
    case TextArtFormat::XBin:
      return DecodeXBin(source, sink);
    case TextArtFormat::Adf:
      return DecodeAdf(source, sink);
    case TextArtFormat::Idf:
      return DecodeIdf(source, sink);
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
      if (fontHeight > 0 && fontHeight <= 8) view.cellHeight = 8;
      break;
  }
  if (!wideAvailable) view.wide = false;
  return view;
}

ViewResult ViewTextArtFile(std::string_view fileName, TextArtFormat format,
                           const ViewSettings& settings) {
  platform::SetConsoleAttribute(kLoadingAttribute);
  platform::ClearScreen();

  XmsPage page;
  int32_t lines = -1;
  IceRequest textRequest = IceRequest::None;  // PCBoard text may ask with ESC[?33h/l
  {
    DosSource source(fileName);
    if (source.IsOpen()) {
      if (format == TextArtFormat::PcBoard) {
        if (const auto found = InterpretPcBoardPage(source, page, settings.LineLimit())) {
          lines = found->highWater;
          textRequest = found->ice;
        }
      } else {
        const DecodeResult result = Decode(format, source, page);
        if (Shown(result)) lines = result.rows;
      }
    }
  }
  if (lines < 0 || page.handle() == 0) {
    // Not a file of the format, an empty page, or one too large: back to
    // the selector.
    FadeOutToTextScreen();
    return ViewResult::BackToList;
  }
  page.Finish();
  page.info.iceColours = UseIceColours(settings.ice, textRequest, page.info.iceColours);

  SavePalette();
  const BinView view = ChooseBinView(settings.binMode, page.info.width, page.info.fontHeight,
                                     ModeAvailable()[kWideDisplayMode]);
  const ViewResult result = view.wide ? ShowWidePage(page, lines, view.cellHeight)
                                      : ShowTextPage(page, lines, view.cellHeight);
  RestorePalette();
  FadeOutToTextScreen();
  return result;
}

}  // namespace zirconia
