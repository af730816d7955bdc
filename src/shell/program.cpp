// The program's entry: the modules that mirror the machine start from their
// initial state (only the XMS layer does work here: it looks for the
// driver), then start-up, the selector on a fresh program state, and
// shutdown.
#include "shell/program.h"

#include "ansi/keyboard_state.h"
#include "graphics/display_modes.h"
#include "platform/pc.h"
#include "shell/command_line.h"
#include "shell/exit_codes.h"
#include "shell/file_table.h"
#include "shell/probes.h"
#include "shell/selector.h"
#include "shell/startup.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace zirconia {

void StartProgram(bool fadesAtOnce) {
  InitDisplayModesModule();
  InitFileTableModule();
  InitProbesModule();
  InitStartUpModule();
  InitFadeModule();
  SetFadesAtOnce(fadesAtOnce);
  InitTextOutputModule();
  InitKeyboardStateModule();
  XmsInit();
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
