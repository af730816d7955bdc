// The ANSI view driver: sizes the page, takes an XMS block for it, has the
// interpreter render the file into it, runs the scroll viewer in the chosen
// text mode and leaves an 80x25 screen with the palette faded out.
//
// The file's SAUCE record can widen the page, ask for intensity
// backgrounds, a cell width of 8 or 9 dots and the 50-row font; the view
// puts blink and the cell width back before it returns.
#include "ansi/ansi_view.h"

#include <algorithm>
#include <optional>

#include "ansi/ansi_state_machine.h"
#include "ansi/interpret_ansi.h"
#include "ansi/keyboard_state.h"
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

ViewResult ViewAnsiFile(std::string_view fileName, ViewSession& session) {
  const ViewSettings& settings = session.settings;
  const int32_t lineLimit = settings.LineLimit();
  platform::SetConsoleAttribute(kLoadingAttribute);
  platform::ClearScreen();

  const ViewRequest request = ReadViewRequest(fileName);
  const uint16_t pageWidth = request.pageWidth;
  const int32_t rowBytes = int32_t{pageWidth} * 2;

  // As many rows as the largest free block holds, keeping one row spare for
  // the viewer's read beyond the last row; or the fixed capacity.
  int32_t bufferRows = static_cast<int32_t>(uint32_t{XmsLargestFreeKb()} * 1024 / rowBytes) - 1;
  if (lineLimit > 0) bufferRows = lineLimit;

  // A page without rows, or one larger than a block can be, is not shown;
  // and handle 0 (conventional memory in a move) is never used as the page.
  const int64_t blockKb = int64_t{bufferRows} * rowBytes / 1024 + 1;
  XmsBlock block;
  if (bufferRows >= 1 && blockKb <= kLargestBlockKb) block.Allocate(static_cast<uint16_t>(blockKb));
  const XmsHandle handle = block.handle();
  if (handle == 0) {
    FadeOutToTextScreen();
    return ViewResult::BackToList;
  }

  // A file that cannot be opened is shown as an empty page.
  const std::optional<InterpretResult> found =
      InterpretAnsi(fileName, handle, pageWidth, bufferRows);
  if (found && found->readFailed) {
    block.Free();
    FadeOutToTextScreen();
    return ViewResult::BackToList;
  }
  if (!found) ClearAnsiBuffer(handle, pageWidth, bufferRows);
  const int32_t highWater = found ? found->highWater : 0;

  TextFrame frame;
  frame.fiftyRows = request.fiftyRows || settings.textMode == TextMode::Rows50;
  frame.cellDots = request.cellDots;
  frame.iceColours =
      UseIceColours(settings.ice, found ? found->ice : IceRequest::None, request.ice);
  frame.rowOffset = kScreenWidth;
  const ViewResult result = ShowInTextFrame(frame, handle, highWater, pageWidth);

  block.Free();
  FadeOutToTextScreen();
  return result;
}

}  // namespace zirconia
