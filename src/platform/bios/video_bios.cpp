// (Skeleton: the video helper completes it.)
#include "platform/bios/video_bios.h"

#include "platform/machine.h"

namespace platform {
VideoBios::VideoBios(Machine& machine) : machine_(machine) {}
VideoBios::~VideoBios() = default;
void VideoBios::Int10(Registers&) {}
}  // namespace platform
