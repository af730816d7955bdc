// The front ends' save keys: Ctrl+Alt+S saves the screen as shown, Ctrl+Alt+P
// the whole piece last opened as `zirconia render` draws it, each as a PNG
// in the user's pictures directory under a name after the piece; an
// existing file is never overwritten (a number is added). The keys belong
// to the front end: the program never sees them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host_key.h"

namespace platform {
class Machine;
}

namespace frontend {

enum class SaveKind : uint8_t { Screen, Piece };

// The save a key asks for while Ctrl and Alt are held, if any.
std::optional<SaveKind> SaveKeyOf(platform::HostKey key);

// $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config), else $HOME; empty when none.
std::string PicturesDirectory();

// `directory/stem.png`, else `stem-2.png`, `stem-3.png`...: the first name
// not taken, created empty so that no other save takes it; empty with a
// reason in `error` when none can be made.
std::string ClaimPictureName(const std::string& directory, const std::string& stem,
                             std::string& error);

// Saves what `kind` names at display frame `frame`; the line the front end
// shows for a moment ("saved PATH" or "cannot save ...: why"). The piece is
// drawn by this binary's render command in a process of its own.
std::string SavePicture(platform::Machine& machine, int64_t frame, SaveKind kind);

}  // namespace frontend
