// pc.h's memory, interrupts and program end, on the bound machine. (The
// ports are in machine.cpp beside the bus; the console, DOS and heap calls
// of pc.h live in pc_console.cpp and pc_dos.cpp.)
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace platform {

uint8_t MemRead(FarPtr address) {
  return Machine::Current().Read8(address.Linear());
}
void MemWrite(FarPtr address, uint8_t value) {
  Machine::Current().Write8(address.Linear(), value);
}

uint16_t MemRead16(FarPtr address) {
  Machine& m = Machine::Current();
  uint32_t linear = address.Linear();
  return static_cast<uint16_t>(m.Read8(linear) | m.Read8(linear + 1) << 8);
}

void MemCopyIn(FarPtr destination, const void* source, std::size_t bytes) {
  Machine::Current().WriteBlock(destination.Linear(), static_cast<const uint8_t*>(source), bytes);
}

void MemCopyOut(void* destination, FarPtr source, std::size_t bytes) {
  Machine::Current().ReadBlock(source.Linear(), static_cast<uint8_t*>(destination), bytes);
}

void MemFill(FarPtr destination, uint8_t value, std::size_t bytes) {
  Machine::Current().FillBlock(destination.Linear(), value, bytes);
}

uint8_t* TextMemory() {
  return Machine::Current().vga().TextMemory();
}

uint8_t* MapPhysicalMemory(uint32_t physicalAddress, std::size_t bytes) {
  if (physicalAddress < kLinearFrameBufferAddress) return nullptr;
  const uint64_t offset = physicalAddress - kLinearFrameBufferAddress;
  if (offset + bytes > kLinearMemoryBytes) return nullptr;
  return Machine::Current().vga().LinearMemory() + offset;
}

void Interrupt(uint8_t vector, Registers& regs) {
  Machine::Current().CallInterrupt(vector, regs);
}
void FarCall(FarPtr entry, Registers& regs) {
  Machine::Current().CallFar(entry, regs);
}
FarPtr GetInterruptVector(uint8_t vector) {
  return Machine::Current().GetVector(vector);
}
void SetInterruptVector(uint8_t vector, FarPtr handler) {
  Machine::Current().SetVector(vector, handler);
}
FarPtr RoutineAddress(InterruptRoutine routine) {
  return Machine::Current().ProgramRoutine(routine);
}
void DisableInterrupts() {
  Machine::Current().SetInterruptsEnabled(false);
}
void EnableInterrupts() {
  Machine::Current().SetInterruptsEnabled(true);
}

void EndProgram(int exitCode) {
  throw ProgramEnd{exitCode};
}

}  // namespace platform
