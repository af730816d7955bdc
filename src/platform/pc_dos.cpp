// pc.h's DOS services and heap, on the bound machine's Dos.
#include <stdexcept>

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {
Dos& TheDos() {
  return Machine::Current().dos();
}

constexpr int kHeapOverflow = 203;
constexpr int kInvalidPointer = 204;
}  // namespace

std::string CurrentDirectory() {
  return TheDos().CurrentDirectory();
}
DosError ChangeDirectory(std::string_view path) {
  return TheDos().ChangeDirectory(path);
}

DosError FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRecord& record) {
  return TheDos().FindFirst(pattern, attributeMask, record);
}
DosError FindNext(SearchRecord& record) {
  return TheDos().FindNext(record);
}

DosError ReadArchiveNotes(std::string_view directory, ArchiveNotes& notes) {
  return TheDos().ReadArchiveNotes(directory, notes);
}
DosError OpenFile(std::string_view name, uint16_t& handle) {
  return TheDos().OpenFile(name, handle);
}
DosError FileSize(uint16_t handle, uint32_t& size) {
  return TheDos().files().Size(handle, size);
}
DosError SeekFile(uint16_t handle, uint32_t position) {
  return TheDos().files().Seek(handle, position);
}
DosError ReadFile(uint16_t handle, void* buffer, uint32_t count, uint32_t& bytesRead) {
  return TheDos().files().Read(handle, buffer, count, bytesRead);
}
DosError CloseFile(uint16_t handle) {
  return TheDos().files().Close(handle);
}

void* HeapTake(std::size_t bytes) {
  void* block = TheDos().heap().Take(bytes);
  if (block == nullptr) FatalError(kHeapOverflow);
  return block;
}

void HeapGive(void* block, std::size_t /*bytes: the heap knows each block's size*/) {
  if (block == nullptr) return;
  if (!TheDos().heap().Give(block)) FatalError(kInvalidPointer);
}

FarPtr AddressOf(const void* pointer) {
  Machine& machine = Machine::Current();
  const auto* byte = static_cast<const uint8_t*>(pointer);
  const uint8_t* ram = machine.Ram();
  const uint8_t* text = machine.vga().TextMemory();
  uint32_t linear = 0;
  if (byte >= ram && byte < ram + Machine::kMemorySize) {
    linear = static_cast<uint32_t>(byte - ram);
  } else if (byte >= text && byte < text + kTextMemoryBytes) {
    linear = 0xB8000 + static_cast<uint32_t>(byte - text);
  } else {
    throw std::logic_error("AddressOf: the pointer is not in the machine's memory");
  }
  return FarPtr{static_cast<uint16_t>(linear & 0xF), static_cast<uint16_t>(linear >> 4)};
}

}  // namespace platform
