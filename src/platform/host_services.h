// The host services: what a program may tell the front end that shows its
// PC, through the DOS multiplex interrupt 2Fh with function group E0h.
//
//   AX=E000h  installation check: AL=FFh, BX=5A43h ("ZC") when present
//   AX=E001h  the title the front end shows (the window's title bar):
//             DS:SI an ASCIIZ text in CP437, at most 255 bytes taken;
//             an empty text gives the front end its own title back
//   AX=1680h  the program is idle until input comes (the time-slice
//             release of multitasking DOS hosts): the host lets time pass
//             until a key, a mouse button or the wheel may have arrived;
//             AL=00h
//
// Other AX values go on to the handler that held the vector before. A real
// PC without these services leaves AL at 00h for the installation check,
// so a program asks first and calls nothing when they are absent.
#pragma once

#include <string>

#include "platform/pc.h"

namespace platform {

class Machine;

class HostServices {
 public:
  explicit HostServices(Machine& machine);
  HostServices(const HostServices&) = delete;
  HostServices& operator=(const HostServices&) = delete;

  // The program's title in CP437, empty until one is set.
  const std::string& Title() const { return title_; }

 private:
  void Multiplex(Registers& regs);
  void Idle();

  Machine& machine_;
  FarPtr previous_;
  std::string title_;
};

}  // namespace platform
