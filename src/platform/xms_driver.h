// The XMS driver: extended memory blocks behind the multiplex interrupt.
//
// INT 2Fh AX=4300h answers AL=80h when the machine has extended memory
// (MachineConfig::xmsKb > 0), and AX=4310h gives the driver's far entry in
// ES:BX. Calls to the entry take the function in AH: 00h version, 08h query
// free, 09h allocate, 0Ah free, 0Bh move, 0Eh handle information. Results
// follow the standard: AX=1 success or AX=0 with the error code in BL.
//
// Memory model: the total is a budget, not memory held. A block's bytes are
// taken from the host when it is allocated (pages that read zero and cost
// memory only once written) and given back when it is freed, but for the
// last small block freed, whose pages, cleared, serve the next allocation
// of its size (a batch loads piece after piece into pages of one size).
// Free memory counts as one contiguous run (as if the driver compacted), so
// the largest free block is always the total minus what blocks hold.
// Moves are checked whole before a byte is copied; the conventional-memory
// side goes through the machine's memory map (RAM, B800h text, A000h window).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pc.h"
#include "platform/zero_pages.h"

namespace platform {

class Machine;
struct Registers;

enum class XmsError : uint8_t {
  None = 0x00,
  NotImplemented = 0x80,
  AllMemoryAllocated = 0xA0,
  AllHandlesUsed = 0xA1,
  InvalidHandle = 0xA2,
  InvalidSourceHandle = 0xA3,
  InvalidSourceOffset = 0xA4,
  InvalidDestHandle = 0xA5,
  InvalidDestOffset = 0xA6,
  InvalidLength = 0xA7,
};

class XmsDriver {
 public:
  static constexpr uint32_t kMaxTotalKb = 65535;
  static constexpr int kHandleCount = 32;

  explicit XmsDriver(Machine& machine);
  ~XmsDriver();
  XmsDriver(const XmsDriver&) = delete;
  XmsDriver& operator=(const XmsDriver&) = delete;

  bool present() const { return totalKb_ > 0; }
  uint32_t freeKb() const { return totalKb_ - allocatedKb_; }
  // Blocks allocated and not yet freed, and what they hold.
  int BlocksInUse() const;
  uint32_t KbInUse() const { return allocatedKb_; }

 private:
  struct Block {
    bool used = false;
    uint16_t sizeKb = 0;
    std::unique_ptr<ZeroPages> bytes;
  };
  // One side of a move: a block's bytes, or an address in the first MB.
  struct MoveSide {
    Block* block = nullptr;
    uint32_t offset = 0;  // into the block, or the linear address
  };

  void Multiplex(Registers& regs);
  void Entry(Registers& regs);
  void Allocate(Registers& regs);
  void Free(Registers& regs);
  void Move(Registers& regs);
  void HandleInformation(Registers& regs);
  Block* FindBlock(uint16_t handle);
  XmsError Resolve(uint16_t handle, uint32_t offset, uint32_t length, MoveSide& side,
                   XmsError badHandle, XmsError badOffset);

  Machine& machine_;
  FarPtr entry_;
  uint32_t totalKb_ = 0;
  uint32_t allocatedKb_ = 0;
  Block blocks_[kHandleCount];        // handle n is blocks_[n - 1]
  std::unique_ptr<ZeroPages> spare_;  // the last small block freed
};

}  // namespace platform
