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
#include "frontend/window_module.h"
#include "shell/program.h"
#include "testprograms/test_programs.h"

namespace {

int UsageError(const std::string& message) {
  std::fprintf(stderr, "zirconia: %s\n", message.c_str());
  return frontend::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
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
  if (options.headless) return frontend::RunHeadless(options, program);
  if (options.keyScriptGiven) return UsageError("--keys and --keys-file need --headless");
#ifdef ZC_HAVE_WINDOW
  return frontend::RunWindowModule(options, program);
#else
  return UsageError("this build has no window front end; use --headless");
#endif
#endif
}
