// The emulated PC: memory map, port bus, interrupt controller and vector
// table, and the devices plugged into them.
//
//   program --PortIn/Out--> port bus ----> Vga, KeyboardController, PIC
//           --MemRead/...-> memory map --> RAM, ROM, Vga windows (A000h, B800h)
//           --Interrupt---> vector table -> VideoBios, KeyboardBios, XmsDriver,
//                                           MouseDriver, HostServices (host
//                                           routines in ROM)
//   front end --KeyEvent--> KeyboardController --IRQ 1--> vector 9
//
// One Machine runs one program. The program reaches it through pc.h, which
// talks to the machine bound with MachineBinding (one per thread). Devices
// register their ports and BIOS routines when the machine is built; the
// machine knows nothing of SDL or of which front end shows it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host_key.h"
#include "platform/pc.h"
#include "platform/zero_pages.h"

namespace platform {

class Vga;
class VideoBios;
class KeyboardController;
class KeyboardBios;
class XmsDriver;
class MouseDriver;
class HostServices;
class Dos;
class Console;

// How the PC is equipped; the front ends' options fill it.
struct MachineConfig {
  std::string startDirectory = ".";  // host directory that is DOS's current directory
  int rows = 25;                     // the user's text screen at start: 25 or 50
  int textDots = 9;                  // character cell width text mode sets program: 9 or 8
  uint32_t xmsKb = 16384;            // XMS total; 0 = no driver
  bool vesa = true;                  // VBE functions present
  // The 256-colour modes, then the direct-colour ones (15, 16, 24 bits at
  // 110h-11Bh, 32 bits at 120h-123h).
  std::vector<uint16_t> vesaModes = {0x100, 0x101, 0x103, 0x105, 0x107, 0x110, 0x111,
                                     0x112, 0x113, 0x114, 0x115, 0x116, 0x117, 0x118,
                                     0x119, 0x11A, 0x11B, 0x120, 0x121, 0x122, 0x123};
  uint16_t granularityKb = 64;  // VBE window granularity
  bool vesaWindowB = true;      // window B can be positioned
  bool mouse = true;
  bool longNames = true;  // DOS's long-file-name services (INT 21h 71xxh)
  // What followed the program's name on its command line (CP437), as DOS
  // puts it in the program segment prefix; at most 126 bytes are kept.
  std::string commandTail{};
  uint16_t mouseButtons = 2;
  uint8_t mouseType = 4;               // 1 bus, 2 serial, 3 InPort, 4 PS/2, 5 HP
  uint32_t seed = 1;                   // random source
  std::size_t heapBytes = 400 * 1024;  // conventional memory the run time's heap may use
};

// What a program holds of the machine's resources at a moment; a program
// that gave everything back holds none.
struct ResourcesInUse {
  int fileHandles = 0;         // DOS file handles open
  int xmsBlocks = 0;           // XMS blocks allocated
  uint32_t xmsKb = 0;          // what they hold
  std::size_t heapBlocks = 0;  // run-time heap blocks taken
  uint32_t heapBytes = 0;      // what they hold
  friend bool operator==(const ResourcesInUse&, const ResourcesInUse&) = default;
};

// A port's handlers. Either may be empty: reads then give FFh, writes vanish.
struct PortHandler {
  std::function<uint8_t()> in;
  std::function<void(uint8_t)> out;
};

// The ending of a program run, thrown by EndProgram and FatalError and caught
// by Machine::Run.
struct ProgramEnd {
  int exitCode = 0;
};

class Machine {
 public:
  explicit Machine(MachineConfig config);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine bound to this thread (see MachineBinding).
  static Machine& Current();

  const MachineConfig& config() const { return config_; }

  // Puts the user's DOS screen up (mode 3, a prompt, the cursor below it),
  // as the program finds it when it starts.
  void Boot();
  // Boots, runs `program` bound to this machine with `host`, and returns its
  // exit code (or the host's, when the host stopped the run). Each run takes
  // a new run serial, so the program's modules start it fresh.
  int Run(Host& host, const std::function<void()>& program);
  // The run serial of the program on this machine (pc.h ProgramRunSerial):
  // taken when the machine is built, then at each Run.
  uint64_t runSerial() const { return runSerial_; }

  // --- Time, for devices and the console ---
  // The host's clock; without a host, a clock of the machine's own that
  // moves only by WaitUntil.
  void SetHost(Host* host) { host_ = host; }
  Host* host() const { return host_; }
  int64_t NowMicros() const;
  int64_t NowNanos() const;
  void WaitUntil(int64_t micros);
  void WaitForInput();
  // A device access taking `micros` of machine time, as WaitUntil(NowMicros()
  // + micros) would take it (interrupts due then are served); returns
  // NowNanos() after it. Inline: a program polling 3DAh comes here for
  // every read.
  int64_t PassMicros(int64_t micros) {
    int64_t nanos = 0;
    if (host_ != nullptr) {
      nanos = host_->PassMicros(micros);
    } else {
      ownMicros_ += micros;
      nanos = ownMicros_ * 1000;
    }
    if (pendingIrqs_ != 0) {
      ServiceInterrupts();
      nanos = NowNanos();  // a handler may have waited
    }
    return nanos;
  }

  // Accesses of `micros` each that pass at once (Host::PassQuietAccesses),
  // none while an interrupt request waits to be served; returns how many.
  int64_t PassQuietAccesses(int64_t micros, int64_t endNanos);

  // --- Port bus ---
  void RegisterPort(uint16_t port, PortHandler handler);
  uint8_t PortIn(uint16_t port);
  // Reads `port` until (value & mask) == expected and returns that value:
  // the reads a poll loop makes, at their machine time each (pc.h).
  uint8_t PortInUntil(uint16_t port, uint8_t mask, uint8_t expected);
  void PortOut(uint16_t port, uint8_t value);

  // --- Memory map ---
  // Plain RAM and ROM, 1 MB. The Vga handles A0000h-AFFFFh and B8000h-BFFFFh.
  static constexpr uint32_t kMemorySize = 0x100000;
  uint8_t* Ram() { return ram_.data(); }
  uint8_t Read8(uint32_t linear);
  void Write8(uint32_t linear, uint8_t value);
  // Runs of bytes from `linear` on, with the result of Read8 or Write8 on
  // each byte in turn (addresses wrap at 1 MB), a piece of the map at a time.
  void ReadBlock(uint32_t linear, uint8_t* destination, std::size_t bytes);
  void WriteBlock(uint32_t linear, const uint8_t* source, std::size_t bytes);
  void FillBlock(uint32_t linear, uint8_t value, std::size_t bytes);

  // --- Interrupts ---
  // A host routine placed in ROM; the result is its far address, which can
  // go into a vector or be called with FarCall.
  using Routine = std::function<void(Registers&)>;
  FarPtr InstallRoutine(Routine routine);
  void SetVector(uint8_t vector, FarPtr address);
  FarPtr GetVector(uint8_t vector) const;
  void CallInterrupt(uint8_t vector, Registers& regs);
  void CallFar(FarPtr entry, Registers& regs);
  // The far address of a routine of the program (a keyboard handler, say),
  // the same address every time for the same routine.
  FarPtr ProgramRoutine(void (*routine)());
  // The interrupt controller (IRQ 0-7 on vectors 8-15).
  void RequestIrq(int irq);
  void EndOfInterrupt();                    // non-specific EOI (20h to port 20h)
  void SetInterruptsEnabled(bool enabled);  // STI / CLI
  bool InterruptsEnabled() const { return interruptsEnabled_; }

  // --- Input from the front end ---
  // A key went down (make) or up (break). A front end reports transitions
  // only: the keyboard controller repeats a held key by itself.
  void KeyEvent(HostKey key, bool down);

  // --- Devices acting on the machine clock (host.h) ---
  static constexpr int64_t kNoDeviceEvent = INT64_MAX;
  // When a device next acts by itself (a typematic repeat), in NowNanos
  // time, or kNoDeviceEvent.
  int64_t NextDeviceEventNanos() const;
  // Lets every device act that is due at NowNanos(); true when input went
  // to the program (a repeated make raised IRQ 1).
  bool RunDueDeviceEvents();
  // True while the program is blocked on an empty keyboard buffer.
  bool WaitingForKey() const { return waitingForKey_; }
  void SetWaitingForKey(bool waiting) { waitingForKey_ = waiting; }

  // --- Devices ---
  Vga& vga() { return *vga_; }
  const Vga& vga() const { return *vga_; }
  VideoBios& videoBios() { return *videoBios_; }
  KeyboardController& keyboard() { return *keyboard_; }
  KeyboardBios& keyboardBios() { return *keyboardBios_; }
  XmsDriver& xms() { return *xms_; }
  MouseDriver& mouse() { return *mouse_; }
  const HostServices& hostServices() const { return *hostServices_; }
  Dos& dos() { return *dos_; }
  Console& console() { return *console_; }

  // Handles, blocks and heap the program holds now.
  ResourcesInUse InUse();

 private:
  void ServiceInterrupts();

  MachineConfig config_;
  uint64_t runSerial_;
  Host* host_ = nullptr;
  int64_t ownMicros_ = 0;
  ZeroPages ram_;  // zero until written
  // The port bus: each port's slot in portHandlers_, 0 (no handler) for a
  // port nothing answers. A flat table, as the fades stream thousands of
  // DAC writes and each must find its handler at once.
  ZeroPages portSlots_;
  std::vector<PortHandler> portHandlers_;
  std::vector<Routine> routines_;            // ROM routines, by index
  std::vector<void (*)()> programRoutines_;  // the program's routines, by index
  uint8_t pendingIrqs_ = 0;
  bool irqInService_ = false;
  bool interruptsEnabled_ = true;
  bool waitingForKey_ = false;

  std::unique_ptr<Vga> vga_;
  std::unique_ptr<VideoBios> videoBios_;
  std::unique_ptr<KeyboardController> keyboard_;
  std::unique_ptr<KeyboardBios> keyboardBios_;
  std::unique_ptr<XmsDriver> xms_;
  std::unique_ptr<MouseDriver> mouse_;
  std::unique_ptr<HostServices> hostServices_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<Console> console_;
};

// Binds a machine to the current thread for the program's pc.h calls.
class MachineBinding {
 public:
  explicit MachineBinding(Machine& machine);
  ~MachineBinding();
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;

 private:
  Machine* previous_;
};

// ROM layout: host routines live at F000h:xxxx, one byte each; the segment
// of the program's own interrupt routines is 0800h, one byte each too.
constexpr uint16_t kBiosSegment = 0xF000;
constexpr uint16_t kProgramCodeSegment = 0x0800;

}  // namespace platform
