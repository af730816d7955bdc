// The window front end's run: a display must be there before the machine
// is built; the run ends with the program or with the window.
#include "frontend/window/window_run.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/captures.h"
#include "frontend/headless_run.h"
#include "frontend/window/frame_log.h"
#include "frontend/window/sdl_display.h"
#include "frontend/window/window_host.h"
#include "platform/machine.h"

namespace frontend {
namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

constexpr int kExitCommandLine = 2;

int NoDisplay(const std::string& detail) {
  std::string message = "zirconia: no display available; use --headless";
  if (!detail.empty()) message += " (" + detail + ")";
  std::fprintf(stderr, "%s\n", message.c_str());
  return 1;
}

}  // namespace

int RunWindow(const FrontendOptions& options, const std::function<void()>& program) {
  // SDL_VIDEODRIVER names a driver on purpose (offscreen, dummy); otherwise
  // a display needs X or Wayland.
  if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY") &&
      !EnvironmentSet("SDL_VIDEODRIVER"))
    return NoDisplay("");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return NoDisplay(SDL_GetError());
  std::string error;
  std::unique_ptr<SdlDisplay> display =
      SdlDisplay::Open(DisplaySettings{options.scale, options.fullscreen}, error);
  if (!display) {
    SDL_Quit();
    return NoDisplay(error);
  }
  FrameLog frameLog;
  if (!options.frameLog.empty()) {
    if (!frameLog.Open(options.frameLog)) {
      std::fprintf(stderr, "zirconia: cannot write the frame log %s\n", options.frameLog.c_str());
      display.reset();
      SDL_Quit();
      return kExitCommandLine;
    }
    frameLog.Note("renderer " + display->rendererName());
  }
  int exitCode = 0;
  {
    platform::Machine machine(options.machine);
    WindowHost host(machine, *display, options.dots, frameLog.open() ? &frameLog : nullptr);
    // Losing the display inside an SDL call: the screen is still the
    // machine's, so the captures at exit are taken before the process ends.
    SdlDisplay::SetDisplayLossAction([&options, &machine, &host] {
      std::fprintf(stderr, "zirconia: the display went away\n");
      CaptureAtExit(options, machine, host.Frame());
      std::fflush(nullptr);
    });
    exitCode = RunMachine(machine, host, program);
    SdlDisplay::SetDisplayLossAction(nullptr);
    if (!CaptureAtExit(options, machine, host.Frame())) exitCode = kExitCaptureFailed;
  }
  if (display->DisplayGone()) {
    std::fprintf(stderr, "zirconia: the display went away\n");
    return exitCode;  // no SDL teardown on a closed connection
  }
  display.reset();
  SDL_Quit();
  return exitCode;
}

}  // namespace frontend
