// The program's entry: module initialisation, StartUp, SelectorLoop, Shutdown.
#pragma once

namespace zirconia {

// Every module from its initial state, the XMS driver found, the start-up
// report shown: what the viewer and the batch renderer both begin with.
// `fadesAtOnce` for a run no one watches (SetFadesAtOnce), from the start.
void StartProgram(bool fadesAtOnce = false);

// Runs the viewer on the bound machine; ends through platform::EndProgram.
void ProgramMain();

}  // namespace zirconia
