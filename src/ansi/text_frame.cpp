// The text-view frame; see text_frame.h.
#include "ansi/text_frame.h"

#include "ansi/scroll_view.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

// Sets up the text screen for a view, runs the view and then undoes the blink and cell width
// changes. The mode and font come first, then blink, cursor and clocking, and the screen is
// cleared before the palette fades in. The view is the frame's own function if it has one, else
// the scroll viewer.
void WriteSequencer(uint8_t index, uint8_t value) {
  platform::PortOut(kSequencerIndexPort, index);
  platform::PortOut(kSequencerDataPort, value);
}

}  // namespace

void FadeOutToTextScreen() {
  StartFade(FadeDirection::Out, 15, false);
  SetTextRows(0);
  FinishFade();
}

// Video BIOS call 10h, AX=1003h: with BL 1, attribute bit 7 blinks; with 0 it selects the bright
// background colours.
void SetBlink(bool blink) {
  platform::Registers regs;
  regs.ax = 0x1003;
  regs.set_bl(blink ? 1 : 0);
  platform::Interrupt(0x10, regs);
}

// Returns the whole old register value, so the caller can restore its other bits too. Any width
// but 8 clears the bit and gives 9 dots.
uint8_t SetCellDots(uint8_t dots) {
  platform::PortOut(kSequencerIndexPort, kClockingModeIndex);
  const uint8_t old = platform::PortIn(kSequencerDataPort);
  RestoreClockingMode(
      static_cast<uint8_t>(dots == 8 ? old | kEightDotCells : old & ~kEightDotCells));
  return old;
}

void RestoreClockingMode(uint8_t value) {
  WriteSequencer(kResetIndex, 0x01);  // synchronous reset while the clock changes
  WriteSequencer(kClockingModeIndex, value);
  WriteSequencer(kResetIndex, 0x03);
}

ViewResult ShowInTextFrame(const TextFrame& frame, XmsHandle page, int32_t lines,
                           uint16_t pageWidth, ViewSession& session) {
  SetTextRows(frame.fiftyRows ? 1 : 0);
  // A font load reprograms the cell height and the cursor: before the rest.
  if (frame.prepare) frame.prepare();
  if (frame.iceColours) SetBlink(false);
  SetCursorShape(3);
  uint8_t clockingMode = 0;
  if (frame.cellDots != 0) clockingMode = SetCellDots(frame.cellDots);
  platform::ClearScreen();
  RunFade(FadeDirection::In, 255, false);
  SetCrtcOffset(frame.rowOffset);

  const ViewResult result = frame.show != nullptr
                                ? frame.show(page, lines, pageWidth)
                                : ScrollView(page, lines, pageWidth, session, frame.play);

  // Tests the same condition as the setup, so the initial 0 is never written to the register.
  if (frame.cellDots != 0) RestoreClockingMode(clockingMode);
  if (frame.iceColours) SetBlink(true);
  return result;
}

}  // namespace zirconia
