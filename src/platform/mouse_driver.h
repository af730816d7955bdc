// The mouse driver on INT 33h, as far as a viewer needs it:
//
//   0000h  reset: AX=FFFFh, BX buttons; counters cleared
//   0003h  position and buttons: BL buttons (bit 0 left, 1 right, 2 middle),
//          CX column, DX row, BH the wheel's notches since the last call
//          (signed; the widely used wheel extension)
//   0005h  press data of button BX (0 left, 1 right, 2 middle): AX buttons
//          now, BX presses since the last call, CX/DX where the last was
//   0006h  release data, the same for releases
//   000Bh  motion counters: CX, DX mickeys moved since the last call
//   0011h  wheel check: AX=574Dh, CX bit 0 set (a wheel is there)
//   0024h  version, type and IRQ
//
// Positions are in the driver's virtual screen: in text modes 8 per cell
// (80x25 text is 640x200), in graphics modes the mode's pixels. The front
// end moves the pointer there with Machine::MouseMoveTo, one mickey a unit.
// Without a mouse (MachineConfig::mouse false) the vector stays empty, so a
// reset leaves AX at 0 and the other functions leave every register.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

class Machine;
struct Registers;

enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

class MouseDriver {
 public:
  explicit MouseDriver(Machine& machine);
  ~MouseDriver();
  MouseDriver(const MouseDriver&) = delete;
  MouseDriver& operator=(const MouseDriver&) = delete;

  // The pointer to (x, y) of the virtual screen, held inside it.
  void MoveTo(int x, int y);
  void Button(MouseButton button, bool down);
  // Notches of the wheel: positive toward the user (down the page).
  void Wheel(int notches);
  // The virtual screen's size for the current video mode.
  int Width() const;
  int Height() const;

 private:
  struct ButtonCounts {
    uint16_t presses = 0;
    uint16_t releases = 0;
    int pressX = 0, pressY = 0;
    int releaseX = 0, releaseY = 0;
  };

  void Int33(Registers& regs);
  void Reset();

  Machine& machine_;
  int x_ = 0;
  int y_ = 0;
  uint8_t buttons_ = 0;
  int mickeysX_ = 0;
  int mickeysY_ = 0;
  int wheel_ = 0;
  std::array<ButtonCounts, 3> counts_{};
};

}  // namespace platform
