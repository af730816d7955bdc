// The XMS layer: finds the driver through the multiplex interrupt, then
// reaches every driver function through its far entry point. Until a driver
// is found (and for good without one) calls go to a built-in substitute that
// refuses everything, so every operation is safe to call and simply fails.
// Moves share one 16-byte move record kept in a heap block, whose far address
// is what the driver's move function takes in DS:SI.
#include "xms/xms.h"

#include <bit>
#include <cstring>

#include "run/run_bound.h"

namespace zirconia {
namespace {

using platform::FarPtr;
using platform::Registers;

constexpr uint8_t kFunctionQueryFree = 0x08;
constexpr uint8_t kFunctionAllocate = 0x09;
constexpr uint8_t kFunctionFree = 0x0A;
constexpr uint8_t kFunctionMove = 0x0B;
constexpr uint8_t kErrorNotImplemented = 0x80;
constexpr std::size_t kMoveRecordBytes = 16;

struct XmsState {
  bool present = false;
  FarPtr driverEntry{};           // null: the built-in failing substitute
  uint8_t* moveRecord = nullptr;  // the shared move record, in a heap block
};

RunBound<XmsState> xms;

// The substitute driver: every function "not implemented".
void FailingSubstitute(Registers& regs) {
  regs.ax = 0;
  regs.set_bl(kErrorNotImplemented);
}

void CallDriver(FarPtr driverEntry, Registers& regs) {
  if (driverEntry.IsNull()) {
    FailingSubstitute(regs);
  } else {
    platform::FarCall(driverEntry, regs);
  }
}

void CallDriver(Registers& regs) {
  CallDriver(xms->driverEntry, regs);
}

// Little-endian stores, as the record's fields are laid out; one plain
// store each on a little-endian host.
template <typename Value>
void PutLittleEndian(uint8_t* at, Value value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &value, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof value; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

void Put16(uint8_t* at, uint16_t value) {
  PutLittleEndian(at, value);
}

void Put32(uint8_t* at, uint32_t value) {
  PutLittleEndian(at, value);
}

// A conventional-memory address as the move record carries it: offset in the
// low word, segment in the high word.
uint32_t PackAddress(FarPtr address) {
  return uint32_t{address.offset} | (uint32_t{address.segment} << 16);
}

// Fills the whole move record, then asks the driver to move.
uint16_t XmsMove(uint32_t length, XmsHandle sourceHandle, uint32_t sourceOffset,
                 XmsHandle destHandle, uint32_t destOffset) {
  const XmsState& state = *xms;
  uint8_t* const moveRecord = state.moveRecord;
  if (moveRecord == nullptr) return 0;  // no driver was ever found
  Put32(moveRecord + 0, length);
  Put16(moveRecord + 4, sourceHandle);
  Put32(moveRecord + 6, sourceOffset);
  Put16(moveRecord + 10, destHandle);
  Put32(moveRecord + 12, destOffset);
  FarPtr record = platform::AddressOf(moveRecord);
  Registers regs;
  regs.set_ah(kFunctionMove);
  regs.ds = record.segment;
  regs.si = record.offset;
  CallDriver(state.driverEntry, regs);
  return regs.ax;
}

}  // namespace

void XmsInit() {
  XmsState& state = *xms;
  state = XmsState{};
  Registers regs;
  regs.ax = 0x4300;
  platform::Interrupt(0x2F, regs);
  if (regs.al() != 0x80) return;
  regs = Registers{};
  regs.ax = 0x4310;
  platform::Interrupt(0x2F, regs);
  state.driverEntry = FarPtr{regs.bx, regs.es};
  state.present = true;
  state.moveRecord = static_cast<uint8_t*>(platform::HeapTake(kMoveRecordBytes));
  std::memset(state.moveRecord, 0, kMoveRecordBytes);
}

bool XmsPresent() {
  return xms->present;
}

uint16_t XmsLargestFreeKb() {
  Registers regs;
  regs.set_ah(kFunctionQueryFree);
  CallDriver(regs);
  return regs.ax;
}

XmsHandle XmsAllocate(uint16_t sizeKb) {
  Registers regs;
  regs.set_ah(kFunctionAllocate);
  regs.dx = sizeKb;
  CallDriver(regs);
  return regs.ax == 1 ? regs.dx : 0;
}

void XmsFree(XmsHandle handle) {
  Registers regs;
  regs.set_ah(kFunctionFree);
  regs.dx = handle;
  CallDriver(regs);
}

uint16_t XmsWrite(XmsHandle destination, FarPtr source, uint32_t destinationOffset,
                  uint32_t length) {
  return XmsMove(length, 0, PackAddress(source), destination, destinationOffset);
}

uint16_t XmsRead(XmsHandle source, uint32_t sourceOffset, FarPtr destination, uint32_t length) {
  return XmsMove(length, source, sourceOffset, 0, PackAddress(destination));
}

}  // namespace zirconia
