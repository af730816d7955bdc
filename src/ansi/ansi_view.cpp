// The ANSI view driver: sizes the page, takes an XMS block for it, has the
// interpreter render the file into it, runs the scroll viewer in the chosen
// text mode and leaves an 80x25 screen with the palette faded out.
//
// The file's SAUCE record can widen the page, ask for intensity
// backgrounds, a cell width of 8 or 9 dots and the 50-row font; the view
// puts blink and the cell width back before it returns.
#include "ansi/ansi_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "ansi/ansi_state_machine.h"
#include "ansi/interpret_ansi.h"
#include "ansi/keyboard_state.h"
#include "ansi/playback.h"
#include "ansi/text_frame.h"
#include "ansi/xms_page_sink.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "sauce/sauce.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace zirconia {
namespace {

constexpr uint16_t kScreenWidth = 80;
constexpr uint8_t kLoadingAttribute = 0x08;  // dark grey on black while the file is read
constexpr int64_t kLargestBlockKb = 0xFFFF;
constexpr uint8_t kCharacterDataType = 1;
constexpr uint8_t kNoticeAttribute = 0x0F;  // the note that a file was cut, white
constexpr unsigned kNoticeMilliseconds = 2000;
constexpr unsigned kNoticeStepMilliseconds = 50;

}  // namespace

ViewRequest ReadViewRequest(std::string_view fileName) {
  ViewRequest request;
  const std::optional<SauceRecord> record = ReadSauce(fileName);
  if (!record) return request;
  const uint8_t flags = record->Flags();
  request.ice = flags & kSauceIceFlag;
  switch (SauceLetterSpacing(flags)) {
    case LetterSpacing::EightDots:
      request.cellDots = 8;
      break;
    case LetterSpacing::NineDots:
      request.cellDots = 9;
      break;
    default:
      break;
  }
  const std::string font = record->FontName();
  request.fiftyRows = font == "IBM VGA50" || font == "IBM EGA43";
  if (record->DataType() == kCharacterDataType && record->TInfo1() > kScreenWidth)
    request.pageWidth = std::min(record->TInfo1(), kMaxPageWidth);
  // A narrower piece wraps at its own width on the 80-column page.
  if (record->DataType() == kCharacterDataType && record->TInfo1() >= 1 &&
      record->TInfo1() < kScreenWidth)
    request.textWidth = record->TInfo1();
  else
    request.textWidth = request.pageWidth;
  return request;
}

bool UseIceColours(IceChoice choice, IceRequest textRequest, bool sauceIce) {
  switch (choice) {
    case IceChoice::Ice:
      return true;
    case IceChoice::Blink:
      return false;
    case IceChoice::Auto:
      break;
  }
  // A mode-33 sequence in the text is the file's last word.
  switch (textRequest) {
    case IceRequest::Ice:
      return true;
    case IceRequest::Blink:
      return false;
    case IceRequest::None:
      break;
  }
  return sauceIce;
}

namespace {

// Rows of rowBytes the largest free block holds, keeping one row spare for
// the viewer's read beyond the last row.
int32_t FreeRows(int32_t rowBytes) {
  return static_cast<int32_t>(uint32_t{XmsLargestFreeKb()} * 1024 / rowBytes) - 1;
}

// A block for `rows` rows and the spare one. A page without rows, or one
// larger than a block can be, is not taken; and handle 0 (conventional
// memory in a move) is never used as the page.
bool TakePage(XmsBlock& block, int32_t rows, int32_t rowBytes) {
  const int64_t blockKb = int64_t{rows} * rowBytes / 1024 + 1;
  if (rows >= 1 && blockKb <= kLargestBlockKb) block.Allocate(static_cast<uint16_t>(blockKb));
  return block.handle() != 0;
}

}  // namespace

void ShowCutNotice(int32_t shownRows, int32_t fileRows) {
  char text[80];
  std::snprintf(text, sizeof text, "shown: %d of %d rows (extended memory is full)",
                static_cast<int>(shownRows), static_cast<int>(fileRows));
  const auto length = static_cast<int>(std::strlen(text));
  platform::SetConsoleAttribute(kNoticeAttribute);
  platform::MoveCursor((kScreenWidth - length) / 2 + 1, 13);
  platform::WriteText(text);
  for (unsigned waited = 0; waited < kNoticeMilliseconds && !platform::KeyWaiting();
       waited += kNoticeStepMilliseconds)
    platform::Pause(kNoticeStepMilliseconds);
  DiscardTypeAhead();
  platform::SetConsoleAttribute(kLoadingAttribute);
}

ViewResult ViewAnsiFile(std::string_view fileName, ViewSession& session) {
  const ViewSettings& settings = session.settings;
  const int32_t lineLimit = settings.LineLimit();
  platform::SetConsoleAttribute(kLoadingAttribute);
  platform::ClearScreen();

  const ViewRequest request = ReadViewRequest(fileName);
  const uint16_t pageWidth = request.pageWidth;
  const int32_t rowBytes = int32_t{pageWidth} * 2;

  // As many rows as the largest free block holds, or the fixed capacity.
  int32_t bufferRows = lineLimit > 0 ? lineLimit : FreeRows(rowBytes);
  XmsBlock block;
  if (!TakePage(block, bufferRows, rowBytes)) {
    FadeOutToTextScreen();
    return ViewResult::BackToList;
  }

  // A file that cannot be opened is shown as an empty page.
  std::optional<InterpretResult> found =
      InterpretAnsi(fileName, block.handle(), pageWidth, bufferRows, request.textWidth);
  // A page filled to its bottom may have cut the file: a run that keeps no
  // cells tells how far it goes. Fast's page is for speed, not for cutting
  // pieces, so a longer file is loaded as Big would, as far as XMS allows;
  // what still does not fit is said before the view.
  if (found && !found->readFailed && found->highWater >= bufferRows - 1) {
    const std::optional<int32_t> needed = MeasureAnsiRows(fileName, request.textWidth);
    if (needed && *needed > found->highWater) {
      if (lineLimit > 0) {
        block.Free();
        const int32_t rows = std::min(*needed, FreeRows(rowBytes));
        if (rows > bufferRows && TakePage(block, rows, rowBytes)) {
          bufferRows = rows;
        } else if (!TakePage(block, bufferRows, rowBytes)) {
          FadeOutToTextScreen();
          return ViewResult::BackToList;
        }
        found = InterpretAnsi(fileName, block.handle(), pageWidth, bufferRows, request.textWidth);
      }
      if (found && !found->readFailed && *needed > found->highWater)
        ShowCutNotice(found->highWater, *needed);
    }
  }
  const XmsHandle handle = block.handle();
  if (found && found->readFailed) {
    block.Free();
    FadeOutToTextScreen();
    return ViewResult::BackToList;
  }
  if (!found) ClearAnsiBuffer(handle, pageWidth, bufferRows);
  const int32_t highWater = found ? found->highWater : 0;

  TextFrame frame;
  frame.fiftyRows = request.fiftyRows || settings.textMode == TextMode::Rows50;
  frame.cellDots = settings.cellDots != 0 ? settings.cellDots : request.cellDots;
  frame.show = settings.showPage;
  frame.iceColours =
      UseIceColours(settings.ice, found ? found->ice : IceRequest::None, request.ice);
  frame.rowOffset = kScreenWidth;
  // The terminal a piece plays on: 80 columns or its narrower SAUCE width,
  // the text mode's rows.
  frame.play = [&](uint32_t baud) {
    const PlaybackScreen screen{std::min(request.textWidth, kScreenWidth), TextRows()};
    PlayAnsi(fileName, baud, screen, !session.slideshow.running);
  };
  const ViewResult result = ShowInTextFrame(frame, handle, highWater, pageWidth, session);

  block.Free();
  FadeOutToTextScreen();
  return result;
}

}  // namespace zirconia
