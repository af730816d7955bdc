// (Skeleton: the shell helper completes it.)
#include "shell/program.h"

#include "platform/pc.h"

namespace zirconia {
void ProgramMain() { platform::EndProgram(0); }
}  // namespace zirconia
