// `zirconia render [options] PATH...`: every piece under the paths as a PNG
// of the whole piece, drawn by the viewer's own code on the emulated PC
// (the render program) and put together by PieceCapture; in worker
// processes, with a progress line, a summary, JSON lines and shards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace frontend {

// What the render program is asked to do in one run (the inputs it pulls
// through the capture service).
struct RenderJob {
  uint8_t cellDots = 0;  // 8 or 9 in place of what the file asks; 0: as it asks
  uint8_t ice = 0;       // 0 as the file asks, 1 iCE colours, 2 blink
};
using RenderProgramFactory = std::function<std::function<void()>(const RenderJob&)>;

struct RenderOptions {
  std::vector<std::string> paths;
  std::string outputDirectory = ".";
  int thumbnailWidth = 0;
  bool json = false;
  uint8_t cellDots = 0;
  uint8_t ice = 0;
  int jobs = 0;  // 0: one a core
  int shard = 1;
  int shards = 1;
  int compression = 3;
  int timeLimitSeconds = 60;  // real time one input may take in its worker
  bool help = false;
};

struct ParsedRenderLine {
  RenderOptions options;
  std::string error;
};

// `args` after the word "render".
ParsedRenderLine ParseRenderCommandLine(const std::vector<std::string>& args);
std::string RenderHelpText();
std::string RenderOptionsHelp();  // the options' part, also in the main --help

// The inputs under `paths` (files as given, directories walked, sorted,
// `skipDirectory` left out: the output directory may lie inside an input),
// each with the root its output name is taken relative to; the K-th of N
// slices only.
struct RenderInput {
  std::string hostPath;
  std::string root;
};
std::vector<RenderInput> ListRenderInputs(const std::vector<std::string>& paths, int shard,
                                          int shards, std::vector<std::string>& problems,
                                          const std::string& skipDirectory = {});

// Runs the whole command; the exit code (1 when any piece failed).
int RunRenderCommand(const RenderOptions& options, const RenderProgramFactory& factory);

}  // namespace frontend
