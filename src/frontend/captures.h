// The headless captures: text dump (UTF-8), attribute dump (hex) and
// screenshot (PNG) of what the display shows.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/exit_codes.h"

namespace platform {
class Machine;
}

namespace frontend {

// One line of `columns` characters per visible row, CP437 as UTF-8, each
// line ended by '\n'; in a graphics mode one line naming the mode.
std::string TextDump(const platform::Machine& machine);
// One line per visible row, two upper-case hex digits per cell.
std::string AttributeDump(const platform::Machine& machine);

// The program's title (host services) in UTF-8, empty when it set none.
std::string ProgramTitle(const platform::Machine& machine);

enum class CaptureKind { Dump, Attrs, Shot, Title };

// The exit code of a run whose capture (script or at exit) could not be
// written; the program never ends with it.

// Writes one capture to `path`; false with a reason in `error`.
bool WriteCapture(const platform::Machine& machine, CaptureKind kind, const std::string& path,
                  int64_t frame, std::string& error);

}  // namespace frontend
