// zirconia: starts the emulated PC with the viewer on it, in a window or
// headless. Checks the command line and the directory before any machine
// exists, so a usage error never shows a screen.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/exit_codes.h"
#ifdef ZC_BROWSER
#include "frontend/browser/browser_run.h"
#else
#include "frontend/headless_run.h"
#endif
#include "frontend/options.h"
#include "frontend/render_command.h"
#include "frontend/settings_file.h"
#include "frontend/window_module.h"
#include "render/render_program.h"
#include "shell/program.h"
#include "testprograms/test_programs.h"

namespace {

int UsageError(const std::string& message) {
  std::fprintf(stderr, "zirconia: %s\n", message.c_str());
  return frontend::kExitUsage;
}

// `zirconia render ...`: the batch renderer with the render program.
int RenderCommand(const std::vector<std::string>& args) {
  const frontend::ParsedRenderLine parsed = frontend::ParseRenderCommandLine(args);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  if (parsed.options.help) {
    std::fputs(frontend::RenderHelpText().c_str(), stdout);
    return frontend::kExitSuccess;
  }
  return frontend::RunRenderCommand(parsed.options, [](const frontend::RenderJob& job) {
    zirconia::RenderRequest request;
    request.cellDots = job.cellDots;
    request.ice = static_cast<zirconia::IceChoice>(job.ice);
    return std::function<void()>([request] { zirconia::RenderProgramMain(request); });
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
#ifndef ZC_BROWSER
  if (!args.empty() && args[0] == "render")
    return RenderCommand(std::vector<std::string>(args.begin() + 1, args.end()));
#endif
  frontend::ParsedCommandLine parsed = frontend::ParseCommandLine(args);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  frontend::FrontendOptions& options = parsed.options;
  if (options.help) {
    std::fputs(frontend::HelpText().c_str(), stdout);
    return frontend::kExitSuccess;
  }
  if (options.version) {
    std::fputs(frontend::VersionText().c_str(), stdout);
    return frontend::kExitSuccess;
  }
  frontend::SplitStartFile(options);
  if (std::string problem = frontend::CheckDirectory(options.directory); !problem.empty())
    return UsageError(problem);
#ifndef ZC_BROWSER
  // The settings file under the options given: they win for this run. (The
  // page keeps no files.)
  const bool useSettings =
      options.settingsFile == 1 ||
      (options.settingsFile < 0 && !options.headless && options.program.empty());
  const std::string settingsPath = useSettings ? frontend::SettingsPath() : std::string();
  std::vector<std::string> settingsAtExit;
  if (!settingsPath.empty()) {
    std::string warning;
    std::vector<std::string> kept = frontend::ReadSettingsFile(settingsPath, warning);
    if (!warning.empty()) std::fprintf(stderr, "zirconia: %s\n", warning.c_str());
    options.programSettings.insert(options.programSettings.begin(), kept.begin(), kept.end());
    options.settingsAtExit = &settingsAtExit;
  }
#endif
  options.machine.commandTail = frontend::CommandTailOf(options);
  options.machine.startDirectory =
      std::filesystem::absolute(options.directory).lexically_normal().string();

  std::function<void()> program = zirconia::ProgramMain;
  if (!options.program.empty()) {
    program = testprograms::FindTestProgram(options.program);
    if (!program) return UsageError("no built-in program called " + options.program);
  }

#ifdef ZC_BROWSER
  return frontend::RunBrowser(options, program);
#else
  if (options.keyScriptGiven && !options.headless)
    return UsageError("--keys and --keys-file need --headless");
  int exitCode = 0;
  if (options.headless) {
    exitCode = frontend::RunHeadless(options, program);
  } else {
#ifdef ZC_HAVE_WINDOW
    exitCode = frontend::RunWindowModule(options, program);
#else
    return UsageError("this build has no window front end; use --headless");
#endif
  }
  // A normal end keeps the settings the program ended with.
  if (!settingsPath.empty() && exitCode == frontend::kExitSuccess && !settingsAtExit.empty()) {
    std::string error;
    if (!frontend::WriteSettingsFile(settingsPath, settingsAtExit, error))
      std::fprintf(stderr, "zirconia: cannot write the settings file %s: %s\n",
                   settingsPath.c_str(), error.c_str());
  }
  return exitCode;
#endif
}
