// The XMS driver: detection on INT 2Fh, the far entry and its functions.
#include "platform/xms_driver.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/machine.h"

namespace platform {
namespace {

constexpr uint32_t kConventionalLimit = Machine::kMemorySize;  // moves reach the first MB only

// A little-endian field of the move structure; one plain load each on a
// little-endian host.
template <typename Value>
Value LittleEndian(const uint8_t* at) {
  Value value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, at, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof value; ++i)
      value |= static_cast<Value>(Value{at[i]} << (8 * i));
  }
  return value;
}

void Fail(Registers& regs, XmsError error) {
  regs.ax = 0;
  regs.set_bl(static_cast<uint8_t>(error));
}

}  // namespace

XmsDriver::XmsDriver(Machine& machine)
    : machine_(machine), totalKb_(std::min(machine.config().xmsKb, kMaxTotalKb)) {
  entry_ = machine_.InstallRoutine([this](Registers& regs) { Entry(regs); });
  machine_.SetVector(0x2F, machine_.InstallRoutine([this](Registers& regs) { Multiplex(regs); }));
}

XmsDriver::~XmsDriver() = default;

int XmsDriver::BlocksInUse() const {
  int used = 0;
  for (const Block& block : blocks_) used += block.used ? 1 : 0;
  return used;
}

void XmsDriver::Multiplex(Registers& regs) {
  if (!present()) return;
  if (regs.ax == 0x4300) {
    regs.set_al(0x80);
  } else if (regs.ax == 0x4310) {
    regs.es = entry_.segment;
    regs.bx = entry_.offset;
  }
}

void XmsDriver::Entry(Registers& regs) {
  switch (regs.ah()) {
    case 0x00:  // version 3.00, driver revision 1.00, no HMA
      regs.ax = 0x0300;
      regs.bx = 0x0100;
      regs.dx = 0x0000;
      break;
    case 0x08:  // query free extended memory
      regs.ax = static_cast<uint16_t>(freeKb());
      regs.dx = static_cast<uint16_t>(freeKb());
      regs.set_bl(
          static_cast<uint8_t>(freeKb() == 0 ? XmsError::AllMemoryAllocated : XmsError::None));
      break;
    case 0x09:
      Allocate(regs);
      break;
    case 0x0A:
      Free(regs);
      break;
    case 0x0B:
      Move(regs);
      break;
    case 0x0E:
      HandleInformation(regs);
      break;
    default:
      Fail(regs, XmsError::NotImplemented);
      break;
  }
}

XmsDriver::Block* XmsDriver::FindBlock(uint16_t handle) {
  if (handle == 0 || handle > kHandleCount) return nullptr;
  Block& block = blocks_[handle - 1];
  return block.used ? &block : nullptr;
}

void XmsDriver::Allocate(Registers& regs) {
  uint16_t sizeKb = regs.dx;
  if (sizeKb > freeKb()) return Fail(regs, XmsError::AllMemoryAllocated);
  for (int i = 0; i < kHandleCount; ++i) {
    Block& block = blocks_[i];
    if (block.used) continue;
    block.used = true;
    block.sizeKb = sizeKb;
    const std::size_t bytes = std::size_t{sizeKb} * 1024;
    if (spare_ && spare_->size() == bytes) {
      // Clearing pages already there costs less than faulting in new ones.
      std::memset(spare_->data(), 0, bytes);
      block.bytes = std::move(spare_);
    } else {
      block.bytes = std::make_unique<ZeroPages>(bytes);
    }
    allocatedKb_ += sizeKb;
    regs.ax = 1;
    regs.dx = static_cast<uint16_t>(i + 1);
    return;
  }
  Fail(regs, XmsError::AllHandlesUsed);
}

void XmsDriver::Free(Registers& regs) {
  Block* block = FindBlock(regs.dx);
  if (block == nullptr) return Fail(regs, XmsError::InvalidHandle);
  allocatedKb_ -= block->sizeKb;
  constexpr std::size_t kLargestSpare = std::size_t{1} << 20;
  if (block->bytes && block->bytes->size() <= kLargestSpare) spare_ = std::move(block->bytes);
  *block = Block{};
  regs.ax = 1;
  regs.set_bl(0);
}

void XmsDriver::HandleInformation(Registers& regs) {
  Block* block = FindBlock(regs.dx);
  if (block == nullptr) return Fail(regs, XmsError::InvalidHandle);
  int freeHandles = 0;
  for (const Block& b : blocks_) freeHandles += b.used ? 0 : 1;
  regs.ax = 1;
  regs.set_bh(0);  // never locked
  regs.set_bl(static_cast<uint8_t>(freeHandles));
  regs.dx = block->sizeKb;
}

XmsError XmsDriver::Resolve(uint16_t handle, uint32_t offset, uint32_t length, MoveSide& side,
                            XmsError badHandle, XmsError badOffset) {
  if (handle == 0) {
    // Conventional memory: segment in the high word, offset in the low word.
    uint32_t linear = (offset >> 16 << 4) + (offset & 0xFFFF);
    if (linear > kConventionalLimit || length > kConventionalLimit - linear) return badOffset;
    side = MoveSide{nullptr, linear};
    return XmsError::None;
  }
  Block* block = FindBlock(handle);
  if (block == nullptr) return badHandle;
  uint32_t size = static_cast<uint32_t>(block->bytes->size());
  if (offset > size || length > size - offset) return badOffset;
  side = MoveSide{block, offset};
  return XmsError::None;
}

void XmsDriver::Move(Registers& regs) {
  // The move structure at DS:SI, read in one copy through the memory map.
  uint8_t bytes[16];
  machine_.ReadBlock((uint32_t{regs.ds} << 4) + regs.si, bytes, sizeof bytes);
  auto word = [&bytes](int at) { return LittleEndian<uint16_t>(bytes + at); };
  auto dword = [&bytes](int at) { return LittleEndian<uint32_t>(bytes + at); };
  const uint32_t length = dword(0);
  const uint16_t sourceHandle = word(4);
  const uint32_t sourceOffset = dword(6);
  const uint16_t destHandle = word(10);
  const uint32_t destOffset = dword(12);

  if (length % 2 != 0) return Fail(regs, XmsError::InvalidLength);
  MoveSide source, dest;
  XmsError error = Resolve(sourceHandle, sourceOffset, length, source,
                           XmsError::InvalidSourceHandle, XmsError::InvalidSourceOffset);
  if (error != XmsError::None) return Fail(regs, error);
  error = Resolve(destHandle, destOffset, length, dest, XmsError::InvalidDestHandle,
                  XmsError::InvalidDestOffset);
  if (error != XmsError::None) return Fail(regs, error);

  regs.ax = 1;
  regs.set_bl(0);
  if (length == 0) return;
  if (source.block != nullptr && dest.block != nullptr) {
    // Overlapping ranges of one block move as if through a buffer.
    std::memmove(dest.block->bytes->data() + dest.offset,
                 source.block->bytes->data() + source.offset, length);
  } else if (source.block != nullptr) {
    // The conventional side goes through the memory map (RAM, text, window).
    machine_.WriteBlock(dest.offset, source.block->bytes->data() + source.offset, length);
  } else if (dest.block != nullptr) {
    machine_.ReadBlock(source.offset, dest.block->bytes->data() + dest.offset, length);
  } else {
    std::vector<uint8_t> buffer(length);
    machine_.ReadBlock(source.offset, buffer.data(), length);
    machine_.WriteBlock(dest.offset, buffer.data(), length);
  }
}

}  // namespace platform
