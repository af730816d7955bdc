// The program's entry: StartUp, SelectorLoop, Shutdown.
#pragma once

namespace zirconia {

// The start-up (the XMS driver found, the start-up report shown): what the
// viewer and the batch renderer both begin with. `fadesAtOnce` for a run
// no one watches (SetFadesAtOnce), from the start.
void StartProgram(bool fadesAtOnce = false);

// Runs the viewer on the bound machine; ends through platform::EndProgram.
void ProgramMain();

}  // namespace zirconia
