// The exit codes the program ends with (through EndProgram).
#pragma once

namespace zirconia {

constexpr int kExitNormal = 0;
constexpr int kExitNoXms = 255;  // not enough extended memory to run

}  // namespace zirconia
