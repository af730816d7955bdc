// The host services on INT 2Fh; see host_services.h.
#include "platform/host_services.h"

#include "platform/machine.h"

namespace platform {
namespace {

constexpr uint16_t kInstallCheck = 0xE000;
constexpr uint16_t kSetTitle = 0xE001;
constexpr uint16_t kIdle = 0x1680;
constexpr uint16_t kSignature = 0x5A43;  // "ZC"
constexpr std::size_t kLongestTitle = 255;

}  // namespace

HostServices::HostServices(Machine& machine) : machine_(machine) {
  previous_ = machine_.GetVector(0x2F);
  machine_.SetVector(0x2F, machine_.InstallRoutine([this](Registers& regs) { Multiplex(regs); }));
}

void HostServices::Multiplex(Registers& regs) {
  if (regs.ax == kInstallCheck) {
    regs.set_al(0xFF);
    regs.bx = kSignature;
    return;
  }
  if (regs.ax == kSetTitle) {
    title_.clear();
    const FarPtr text{regs.si, regs.ds};
    for (std::size_t i = 0; i < kLongestTitle; ++i) {
      const uint8_t byte =
          machine_.Read8(FarPtr{static_cast<uint16_t>(text.offset + i), text.segment}.Linear());
      if (byte == 0) break;
      title_.push_back(static_cast<char>(byte));
    }
    return;
  }
  if (regs.ax == kIdle) {
    Idle();
    regs.set_al(0x00);
    return;
  }
  if (!previous_.IsNull()) machine_.CallFar(previous_, regs);
}

void HostServices::Idle() {
  // Blocked on input as a key read on an empty buffer is; keys and the
  // mouse keep arriving while it waits.
  struct WaitingForInput {
    Machine& machine;
    explicit WaitingForInput(Machine& m) : machine(m) { machine.SetWaitingForKey(true); }
    ~WaitingForInput() { machine.SetWaitingForKey(false); }
    WaitingForInput(const WaitingForInput&) = delete;
    WaitingForInput& operator=(const WaitingForInput&) = delete;
  } waiting(machine_);
  machine_.SetInterruptsEnabled(true);
  machine_.WaitForInput();
}

}  // namespace platform
