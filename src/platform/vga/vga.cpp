// (Skeleton: the video helper completes it.)
#include "platform/vga/vga.h"

#include <array>

namespace platform {
namespace {
std::array<uint8_t, 0x8000> placeholderText{};
}
Vga::Vga(Machine& machine) : machine_(machine) {}
Vga::~Vga() = default;
uint8_t Vga::ReadWindow(uint32_t) { return 0; }
void Vga::WriteWindow(uint32_t, uint8_t) {}
uint8_t* Vga::TextMemory() { return placeholderText.data(); }
}  // namespace platform
