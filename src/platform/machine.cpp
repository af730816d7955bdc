// The machine core: memory map, port bus, vector table with ROM routines,
// the interrupt controller, and the run of one program.
#include "platform/machine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include "platform/bios/keyboard_bios.h"
#include "platform/bios/video_bios.h"
#include "platform/console.h"
#include "platform/dos/dos.h"
#include "platform/host_services.h"
#include "platform/keyboard/keyboard_controller.h"
#include "platform/mouse_driver.h"
#include "platform/vga/vga.h"
#include "platform/xms_driver.h"

namespace platform {

// The run serial of the machine bound to this thread, kept with it by
// MachineBinding, for pc.h to read inline.
constinit thread_local uint64_t detail::boundRunSerial = 0;

namespace {

thread_local Machine* boundMachine = nullptr;

// Run serials for every machine of the process, on any thread.
std::atomic<uint64_t> lastRunSerial{0};

uint64_t TakeRunSerial() {
  return lastRunSerial.fetch_add(1, std::memory_order_relaxed) + 1;
}

constexpr uint32_t kGraphicsWindowStart = 0xA0000;
constexpr uint32_t kGraphicsWindowEnd = 0xB0000;
constexpr uint32_t kTextWindowStart = 0xB8000;
constexpr uint32_t kTextWindowEnd = 0xC0000;

// ROM routines are one byte apart in their segment; the byte holds IRET.
constexpr uint8_t kIretOpcode = 0xCF;

constexpr uint16_t kColourInputStatusPort = 0x3DA;

// The pieces of the memory map.
enum class Area { Ram, GraphicsWindow, TextWindow, Rom };

struct Piece {
  Area area;
  uint32_t end;  // the first address past the piece
};

// The piece of the map that holds `linear` (below 1 MB).
Piece PieceAt(uint32_t linear) {
  if (linear < kGraphicsWindowStart) return {Area::Ram, kGraphicsWindowStart};
  if (linear < kGraphicsWindowEnd) return {Area::GraphicsWindow, kGraphicsWindowEnd};
  if (linear < kTextWindowStart) return {Area::Ram, kTextWindowStart};
  if (linear < kTextWindowEnd) return {Area::TextWindow, kTextWindowEnd};
  return {Area::Rom, Machine::kMemorySize};
}

// Splits [linear, linear + bytes) at the edges of the map's pieces and at
// 1 MB, and calls run(area, address, done, length) for each piece.
template <typename Run>
void ForEachArea(uint32_t linear, std::size_t bytes, Run run) {
  std::size_t done = 0;
  while (done < bytes) {
    linear &= Machine::kMemorySize - 1;
    const Piece piece = PieceAt(linear);
    auto length = static_cast<uint32_t>(std::min<std::size_t>(bytes - done, piece.end - linear));
    run(piece.area, linear, done, length);
    done += length;
    linear += length;
  }
}

}  // namespace

Machine::Machine(MachineConfig config)
    : config_(std::move(config)),
      runSerial_(TakeRunSerial()),
      ram_(kMemorySize),
      portSlots_(0x10000),
      portHandlers_(1) {
  // Devices register their ports and ROM routines as they are built; the
  // order is the order of a POST: video first, then input, then drivers.
  vga_ = std::make_unique<Vga>(*this);
  videoBios_ = std::make_unique<VideoBios>(*this);
  keyboard_ = std::make_unique<KeyboardController>(*this);
  keyboardBios_ = std::make_unique<KeyboardBios>(*this);
  xms_ = std::make_unique<XmsDriver>(*this);
  mouse_ = std::make_unique<MouseDriver>(*this);
  hostServices_ = std::make_unique<HostServices>(*this);  // after the XMS driver: it chains 2Fh
  dos_ = std::make_unique<Dos>(*this);
  console_ = std::make_unique<Console>(*this);

  // The interrupt controller's command port: only the non-specific EOI.
  RegisterPort(0x20, PortHandler{nullptr, [this](uint8_t value) {
                                   if (value == 0x20) EndOfInterrupt();
                                 }});
}

Machine::~Machine() = default;

Machine& Machine::Current() {
  if (boundMachine == nullptr) throw std::logic_error("no machine bound to this thread");
  return *boundMachine;
}

MachineBinding::MachineBinding(Machine& machine) : previous_(boundMachine) {
  boundMachine = &machine;
  detail::boundRunSerial = machine.runSerial();
}
MachineBinding::~MachineBinding() {
  boundMachine = previous_;
  detail::boundRunSerial = previous_ != nullptr ? previous_->runSerial() : 0;
}

int Machine::Run(Host& host, const std::function<void()>& program) {
  runSerial_ = TakeRunSerial();
  MachineBinding binding(*this);
  Host* previousHost = host_;
  host_ = &host;
  int exitCode = 0;
  try {
    Boot();
    console_->ProgramStart();  // the console takes its attribute from the booted screen
    program();
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  } catch (const HostStop& stop) {
    exitCode = stop.exitCode;
  }
  host_ = previousHost;
  return exitCode;
}

void Machine::Boot() {
  // The user's screen: colour text in 25 or 50 rows, a DOS prompt, and the
  // cursor on the line below it, where the program's command was typed.
  Registers regs;
  regs.ax = 0x0003;
  CallInterrupt(0x10, regs);
  if (config_.rows == 50) {
    regs = Registers{};
    regs.ax = 0x1112;
    CallInterrupt(0x10, regs);
  }
  const std::string prompt = "C:\\>zirconia";
  uint8_t* text = vga_->TextMemory();
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    text[i * 2] = static_cast<uint8_t>(prompt[i]);
    text[i * 2 + 1] = 0x07;
  }
  regs = Registers{};
  regs.ax = 0x0200;  // cursor to row 2, column 1 (0-based row 1)
  regs.dx = 0x0100;
  CallInterrupt(0x10, regs);
}

// --- Time ----------------------------------------------------------------------

int64_t Machine::NowMicros() const {
  return host_ != nullptr ? host_->NowMicros() : ownMicros_;
}

int64_t Machine::NowNanos() const {
  return host_ != nullptr ? host_->NowNanos() : ownMicros_ * 1000;
}

void Machine::WaitUntil(int64_t micros) {
  if (host_ != nullptr) {
    host_->WaitUntil(micros);
  } else {
    ownMicros_ = std::max(ownMicros_, micros);
  }
  ServiceInterrupts();
}

void Machine::WaitForInput() {
  if (host_ == nullptr) throw HostStop{125, "no input source"};
  host_->WaitForInput();
  ServiceInterrupts();
}

// --- Port bus -------------------------------------------------------------------

void Machine::RegisterPort(uint16_t port, PortHandler handler) {
  uint8_t& slot = portSlots_[port];
  if (slot != 0) {
    portHandlers_[slot] = std::move(handler);
    return;
  }
  if (portHandlers_.size() > 0xFF) throw std::length_error("port handler table full");
  slot = static_cast<uint8_t>(portHandlers_.size());
  portHandlers_.push_back(std::move(handler));
}

uint8_t Machine::PortIn(uint16_t port) {
  // Input status 1 goes straight to the adapter: a program waiting for the
  // retrace reads it some 14,000 times a frame.
  if (port == kColourInputStatusPort) return vga_->ReadInputStatus();
  const PortHandler& handler = portHandlers_[portSlots_[port]];
  return handler.in ? handler.in() : 0xFF;
}

uint8_t Machine::PortInUntil(uint16_t port, uint8_t mask, uint8_t expected) {
  if (port == kColourInputStatusPort) return vga_->ReadInputStatusUntil(mask, expected);
  for (;;) {
    const uint8_t value = PortIn(port);
    if ((value & mask) == expected) return value;
  }
}

int64_t Machine::PassQuietAccesses(int64_t micros, int64_t endNanos) {
  if (pendingIrqs_ != 0 || micros <= 0 || endNanos <= 0) return 0;
  if (host_ != nullptr) return host_->PassQuietAccesses(micros, endNanos);
  // The machine's own clock has nothing due: every access that ends before
  // endNanos passes.
  const int64_t count = ((endNanos - 1) / 1000 - ownMicros_) / micros;
  if (count <= 0) return 0;
  ownMicros_ += count * micros;
  return count;
}

void Machine::PortOut(uint16_t port, uint8_t value) {
  const PortHandler& handler = portHandlers_[portSlots_[port]];
  if (handler.out) handler.out(value);
}

// pc.h's port access, beside the bus so that each of the many port accesses
// of a fade reaches its handler in one call.
uint8_t PortIn(uint16_t port) {
  return Machine::Current().PortIn(port);
}
uint8_t PortInUntil(uint16_t port, uint8_t mask, uint8_t expected) {
  return Machine::Current().PortInUntil(port, mask, expected);
}
void PortOut(uint16_t port, uint8_t value) {
  Machine::Current().PortOut(port, value);
}

// --- Memory map ------------------------------------------------------------------

uint8_t Machine::Read8(uint32_t linear) {
  linear &= kMemorySize - 1;
  switch (PieceAt(linear).area) {
    case Area::GraphicsWindow:
      return vga_->ReadWindow(linear - kGraphicsWindowStart);
    case Area::TextWindow:
      return vga_->TextMemory()[linear - kTextWindowStart];
    case Area::Ram:
    case Area::Rom:
      break;
  }
  return ram_[linear];
}

void Machine::Write8(uint32_t linear, uint8_t value) {
  linear &= kMemorySize - 1;
  switch (PieceAt(linear).area) {
    case Area::GraphicsWindow:
      vga_->WriteWindow(linear - kGraphicsWindowStart, value);
      break;
    case Area::TextWindow:
      vga_->TextMemory()[linear - kTextWindowStart] = value;
      break;
    case Area::Ram:
      ram_[linear] = value;
      break;
    case Area::Rom:
      break;  // not writable
  }
}

void Machine::ReadBlock(uint32_t linear, uint8_t* destination, std::size_t bytes) {
  ForEachArea(linear, bytes, [&](Area area, uint32_t at, std::size_t done, uint32_t length) {
    uint8_t* to = destination + done;
    switch (area) {
      case Area::GraphicsWindow:
        vga_->ReadWindowBlock(at - kGraphicsWindowStart, to, length);
        break;
      case Area::TextWindow:
        std::memmove(to, vga_->TextMemory() + (at - kTextWindowStart), length);
        break;
      case Area::Ram:
      case Area::Rom:
        std::memmove(to, &ram_[at], length);
        break;
    }
  });
}

void Machine::WriteBlock(uint32_t linear, const uint8_t* source, std::size_t bytes) {
  ForEachArea(linear, bytes, [&](Area area, uint32_t at, std::size_t done, uint32_t length) {
    const uint8_t* from = source + done;
    switch (area) {
      case Area::GraphicsWindow:
        vga_->WriteWindowBlock(at - kGraphicsWindowStart, from, length);
        break;
      case Area::TextWindow:
        std::memmove(vga_->TextMemory() + (at - kTextWindowStart), from, length);
        break;
      case Area::Ram:
        std::memmove(&ram_[at], from, length);
        break;
      case Area::Rom:
        break;  // not writable
    }
  });
}

void Machine::FillBlock(uint32_t linear, uint8_t value, std::size_t bytes) {
  ForEachArea(linear, bytes, [&](Area area, uint32_t at, std::size_t, uint32_t length) {
    switch (area) {
      case Area::GraphicsWindow:
        vga_->FillWindowBlock(at - kGraphicsWindowStart, value, length);
        break;
      case Area::TextWindow:
        std::memset(vga_->TextMemory() + (at - kTextWindowStart), value, length);
        break;
      case Area::Ram:
        std::memset(&ram_[at], value, length);
        break;
      case Area::Rom:
        break;  // not writable
    }
  });
}

// --- Interrupts --------------------------------------------------------------------

FarPtr Machine::InstallRoutine(Routine routine) {
  if (routines_.size() >= 0x8000) throw std::length_error("ROM routine table full");
  auto offset = static_cast<uint16_t>(0x8000 + routines_.size());
  routines_.push_back(std::move(routine));
  FarPtr address{offset, kBiosSegment};
  ram_[address.Linear()] = kIretOpcode;
  return address;
}

void Machine::SetVector(uint8_t vector, FarPtr address) {
  uint8_t* entry = &ram_[vector * 4u];
  entry[0] = address.offset & 0xFF;
  entry[1] = address.offset >> 8;
  entry[2] = address.segment & 0xFF;
  entry[3] = address.segment >> 8;
}

FarPtr Machine::GetVector(uint8_t vector) const {
  const uint8_t* entry = &ram_[vector * 4u];
  return FarPtr{static_cast<uint16_t>(entry[0] | entry[1] << 8),
                static_cast<uint16_t>(entry[2] | entry[3] << 8)};
}

void Machine::CallFar(FarPtr entry, Registers& regs) {
  if (entry.segment == kBiosSegment && entry.offset >= 0x8000 &&
      entry.offset - 0x8000u < routines_.size()) {
    routines_[entry.offset - 0x8000u](regs);
    return;
  }
  if (entry.segment == kProgramCodeSegment && entry.offset < programRoutines_.size()) {
    programRoutines_[entry.offset]();
    return;
  }
  // Anything else would run code we do not have: a real PC would crash here.
  throw std::logic_error("far call to an address without code");
}

FarPtr Machine::ProgramRoutine(void (*routine)()) {
  for (std::size_t i = 0; i < programRoutines_.size(); ++i)
    if (programRoutines_[i] == routine)
      return FarPtr{static_cast<uint16_t>(i), kProgramCodeSegment};
  programRoutines_.push_back(routine);
  return FarPtr{static_cast<uint16_t>(programRoutines_.size() - 1), kProgramCodeSegment};
}

void Machine::CallInterrupt(uint8_t vector, Registers& regs) {
  FarPtr target = GetVector(vector);
  if (target.IsNull()) return;  // an empty vector: nothing answers
  // An interrupt runs with interrupts disabled and gives the flag back.
  bool wasEnabled = interruptsEnabled_;
  interruptsEnabled_ = false;
  CallFar(target, regs);
  interruptsEnabled_ = wasEnabled;
}

void Machine::RequestIrq(int irq) {
  pendingIrqs_ |= static_cast<uint8_t>(1u << irq);
  ServiceInterrupts();
}

void Machine::EndOfInterrupt() {
  irqInService_ = false;
}

void Machine::SetInterruptsEnabled(bool enabled) {
  interruptsEnabled_ = enabled;
  if (enabled) ServiceInterrupts();
}

void Machine::ServiceInterrupts() {
  // One IRQ at a time: the next waits for the end of interrupt of the last,
  // as the 8259 does with its in-service register.
  while (interruptsEnabled_ && !irqInService_ && pendingIrqs_ != 0) {
    int irq = 0;
    while ((pendingIrqs_ & (1u << irq)) == 0) ++irq;
    pendingIrqs_ &= static_cast<uint8_t>(~(1u << irq));
    irqInService_ = true;
    Registers regs;
    CallInterrupt(static_cast<uint8_t>(8 + irq), regs);
    // A handler that forgets its EOI blocks further IRQs, as on the PC.
  }
}

void Machine::KeyEvent(HostKey key, bool down) {
  // A make schedules the key's repeat, and the keyboard may raise IRQ 1,
  // whose handler can wait: the host hears of it first.
  if (host_ != nullptr) host_->DeviceEventsChanged();
  keyboard_->KeyEvent(key, down);
}

ResourcesInUse Machine::InUse() {
  ResourcesInUse used;
  // A handle is open exactly when DOS can tell its size.
  for (uint16_t handle = HandleTable::kFirstHandle;
       handle < HandleTable::kFirstHandle + HandleTable::kSlots; ++handle) {
    uint32_t size = 0;
    if (dos_->files().Size(handle, size) == DosError::None) ++used.fileHandles;
  }
  used.xmsBlocks = xms_->BlocksInUse();
  used.xmsKb = xms_->KbInUse();
  used.heapBlocks = dos_->heap().BlocksInUse();
  used.heapBytes = dos_->heap().BytesInUse();
  return used;
}

int64_t Machine::NextDeviceEventNanos() const {
  return keyboard_->NextRepeatNanos();
}

bool Machine::RunDueDeviceEvents() {
  return keyboard_->RunRepeats(NowNanos());
}

}  // namespace platform
