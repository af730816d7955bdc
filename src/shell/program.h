// The program's entry: module initialisation, StartUp, SelectorLoop, Shutdown.
#pragma once

namespace zirconia {

// Runs the viewer on the bound machine; ends through platform::EndProgram.
void ProgramMain();

}  // namespace zirconia
