// The render command's options as --help lists them: text only, so the
// page's build, which has no render command, still prints the same help.
#include <string>

#include "frontend/render_command.h"

namespace frontend {

std::string RenderOptionsHelp() {
  return R"(Render (zirconia render [options] PATH...):
  -o DIR, --output DIR     write the pictures below DIR, mirroring the input tree;
                           archive members go below a folder named after the archive
                           (default: the current directory)
  --thumbnail W            also write NAME.thumb.png, W pixels wide, aspect kept
  --json                   print one JSON line per piece on standard output
  --dots 8|9               character cells 8 or 9 dots wide, whatever the file asks
  --ice auto|on|off        the blink bit: as the file asks, iCE colours, or blink
  --jobs N                 worker processes (default: one a core)
  --shard K/N              only the K-th of N stable slices of the sorted input list
  --png-level N            PNG compression, 1 fastest to 9 smallest (default 3)
  --time-limit SECONDS     a file (an archive: all of it) taking longer fails (default 60)
  Each piece becomes PATH.png (and PATH.thumb.png), the whole page as the
  viewer draws it, pictures in their own pixels. Progress goes to standard
  output (standard error with --json), as a bar on a terminal; exit code 1
  lists the pieces that failed and why.
)";
}

}  // namespace frontend
