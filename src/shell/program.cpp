// The program's entry: start-up, the selector on a fresh program state, and
// shutdown. The modules that mirror the machine need no setting up here:
// their state is bound to the program run (run/run_bound.h), so each run
// finds it as at power-on.
#include "shell/program.h"

#include "platform/pc.h"
#include "shell/command_line.h"
#include "shell/exit_codes.h"
#include "shell/selector.h"
#include "shell/startup.h"
#include "textscreen/fade.h"

namespace zirconia {

void StartProgram(bool fadesAtOnce) {
  SetFadesAtOnce(fadesAtOnce);
  StartUp();
}

void ProgramMain() {
  StartProgram();
  ProgramState state;
  state.selector.StartFile = ReadCommandLine(state.selector).startFile;
  SelectorLoop(state);
  LeaveSettings(state.selector);
  Shutdown();
  platform::EndProgram(kExitNormal);
}

}  // namespace zirconia
