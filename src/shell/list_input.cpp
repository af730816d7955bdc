// The lists' input; see list_input.h.
#include "shell/list_input.h"

#include "mouse/mouse_driver_calls.h"
#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint8_t kMultiplexVector = 0x2F;
constexpr uint16_t kIdle = 0x1680;
constexpr int16_t kMouseUnit = 8;  // the driver's units a text cell
constexpr int32_t kDoubleClickMs = 400;
constexpr unsigned kPollMs = 10;

// Nothing to do until input comes: the host's time slice given back, or
// where nobody takes it a short pause.
void Idle() {
  platform::Registers regs;
  regs.ax = kIdle;
  platform::Interrupt(kMultiplexVector, regs);
  if (regs.al() != 0x00) platform::Pause(kPollMs);
}

ListInput ReadListKey() {
  ListInput input;
  input.code = platform::ReadKey();
  if (input.code == 0) input.extended = platform::ReadKey();
  return input;
}

}  // namespace

ListInputReader::ListInputReader(bool mousePresent)
    : mouse_(mousePresent && MouseDriverAnswers()) {}

void ListInputReader::Forget() {
  secondClickMs_ = 0;
  if (mouse_) static_cast<void>(CallMouse(0x0000));
}

ListInput ListInputReader::Next() {
  if (!mouse_) return ReadListKey();
  for (;;) {
    if (platform::KeyWaiting()) {
      secondClickMs_ = 0;
      return ReadListKey();
    }
    const platform::Registers press = CallMouse(0x0005, 0);
    if (press.bx > 0) {
      ListInput input;
      input.column = static_cast<int16_t>(press.cx / kMouseUnit + 1);
      input.row = static_cast<int16_t>(press.dx / kMouseUnit + 1);
      const bool second = press.bx > 1 || (secondClickMs_ > 0 && input.column == clickColumn_ &&
                                           input.row == clickRow_);
      input.kind = second ? ListInput::Kind::DoubleClick : ListInput::Kind::Click;
      secondClickMs_ = second ? 0 : kDoubleClickMs;
      clickColumn_ = input.column;
      clickRow_ = input.row;
      return input;
    }
    const auto notches = static_cast<int8_t>(CallMouse(0x0003).bh());
    if (notches != 0) {
      ListInput input;
      input.kind = ListInput::Kind::Wheel;
      input.notches = notches;
      return input;
    }
    if (secondClickMs_ > 0) {
      // A second click may follow: look again shortly.
      platform::Pause(kPollMs);
      secondClickMs_ -= static_cast<int32_t>(kPollMs);
      continue;
    }
    Idle();
  }
}

}  // namespace zirconia
