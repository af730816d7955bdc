// The window front end's run: a display must be there before the machine
// is built; the run ends with the program or with the window.
#include "frontend/window/window_run.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/captures.h"
#include "frontend/machine_run.h"
#include "frontend/window/frame_log.h"
#include "frontend/window/sdl_display.h"
#include "frontend/window/window_host.h"
#include "platform/machine.h"

namespace frontend {
namespace {

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

int NoDisplay(const std::string& detail) {
  std::fprintf(stderr, "zirconia: no display available (%s); use --headless\n", detail.c_str());
  return kExitNoDisplay;
}

// Starts SDL's video on the display the environment names. SDL left to
// itself would go on to other drivers when the X server named by DISPLAY is
// not there, ending on one that shows nothing; only the user's own
// SDL_VIDEODRIVER may choose such a driver. Empty when video is up, else
// why not.
std::string StartVideo() {
  if (Environment("SDL_VIDEODRIVER") != nullptr) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return std::string();
    return std::string("SDL_VIDEODRIVER=") + Environment("SDL_VIDEODRIVER") + ": " + SDL_GetError();
  }
  struct Candidate {
    const char* variable;
    const char* driver;
  };
  std::string why;
  for (Candidate candidate :
       {Candidate{"DISPLAY", "x11"}, Candidate{"WAYLAND_DISPLAY", "wayland"}}) {
    const char* name = Environment(candidate.variable);
    if (name == nullptr) continue;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, candidate.driver, SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return std::string();
    if (!why.empty()) why += "; ";
    why += std::string("cannot open ") + candidate.variable + "=" + name;
  }
  return why.empty() ? std::string("neither DISPLAY nor WAYLAND_DISPLAY is set") : why;
}

}  // namespace

int RunWindow(const FrontendOptions& options, const std::function<void()>& program) {
  if (std::string why = StartVideo(); !why.empty()) return NoDisplay(why);
  std::string error;
  std::unique_ptr<SdlDisplay> display =
      SdlDisplay::Open(DisplaySettings{options.scale, options.fullscreen}, error);
  if (!display) {
    SDL_Quit();
    return NoDisplay(error.empty() ? std::string("no window") : error);
  }
  FrameLog frameLog;
  if (!options.frameLog.empty()) {
    if (!frameLog.Open(options.frameLog)) {
      std::fprintf(stderr, "zirconia: cannot write the frame log %s\n", options.frameLog.c_str());
      display.reset();
      SDL_Quit();
      return kExitUsage;
    }
    frameLog.Note("renderer " + display->rendererName());
  }
  int exitCode = 0;
  {
    platform::Machine machine(options.machine);
    WindowHost host(machine, *display, frameLog.open() ? &frameLog : nullptr);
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
  if (display->WindowDestroyed()) {
    // Destroying it again, or SDL's teardown, would only fail on the server.
    return exitCode;
  }
  display.reset();
  SDL_Quit();
  return exitCode;
}

}  // namespace frontend
