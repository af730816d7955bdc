// What the selector draws over its main screen (the search field, the three
// setting fields, the activity light) and the help screen behind F1.
#pragma once

#include <string_view>

#include "shell/program_state.h"

namespace zirconia {

// The search text and the settings of `state`.
void DrawStatusFields(const ProgramState& state);
// Green while the selector waits for a key, red while it is busy.
void ShowActivity(bool ready);
// Shows the help image and note, waits for one key, fades out.
void ShowHelpScreen();
// The whole SAUCE record of a file (or that it has none) until any key.
void ShowSauceRecord(std::string_view fileName);

}  // namespace zirconia
