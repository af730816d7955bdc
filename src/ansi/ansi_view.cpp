// The ANSI view driver: sizes the page, takes an XMS block for it, has the
// interpreter render the file into it, runs the scroll viewer in the chosen
// text mode and leaves an 80x25 screen with the palette faded out.
#include "ansi/ansi_view.h"

#include "ansi/ansi_interpreter.h"
#include "ansi/keyboard_state.h"
#include "ansi/scroll_view.h"
#include "platform/pc.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace zirconia {
namespace {

constexpr uint16_t kPageWidth = 80;
constexpr int32_t kRowBytes = kPageWidth * 2;
constexpr uint8_t kLoadingAttribute = 0x08;  // dark grey on black while the file is read
constexpr int64_t kLargestBlockKb = 0xFFFF;

void FadeOutToTextScreen() {
  StartFade(0, 15, false);
  SetTextRows(0);
  FinishFade();
}

}  // namespace

void InitAnsiModules() {
  InitAnsiInterpreterModule();
  InitKeyboardStateModule();
}

void ViewAnsiFile(std::string_view fileName, uint8_t textMode, int32_t lineLimit) {
  platform::SetConsoleAttribute(kLoadingAttribute);
  platform::ClearScreen();

  // As many rows as the largest free block holds, keeping one row spare for
  // the viewer's read beyond the last row; or the fixed capacity.
  int32_t bufferRows = static_cast<int32_t>(uint32_t{XmsLargestFreeKb()} * 1024 / kRowBytes) - 1;
  if (lineLimit > 0) bufferRows = lineLimit;

  // A page without rows, or one larger than a block can be, is not shown;
  // and handle 0 (conventional memory in a move) is never used as the page.
  const int64_t blockKb = int64_t{bufferRows} * kRowBytes / 1024 + 1;
  XmsHandle handle = 0;
  if (bufferRows >= 1 && blockKb <= kLargestBlockKb)
    handle = XmsAllocate(static_cast<uint16_t>(blockKb));
  if (handle == 0) {
    FadeOutToTextScreen();
    return;
  }
  AnsiBufferHandle() = handle;

  // A file that cannot be opened leaves highWater unwritten: show it as an
  // empty page.
  int32_t highWater = -1;
  InterpretAnsi(fileName, kPageWidth, bufferRows, highWater);
  if (highWater < 0) {
    ClearAnsiBuffer(kPageWidth, bufferRows);
    highWater = 0;
  }

  SetTextRows(textMode);
  SetCursorShape(3);
  platform::ClearScreen();
  RunFade(1, 255, false);
  SetCrtcOffset(kPageWidth);

  ScrollView(handle, highWater, kPageWidth);

  XmsFree(handle);
  AnsiBufferHandle() = 0;
  FadeOutToTextScreen();
}

}  // namespace zirconia
