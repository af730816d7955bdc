// What the selector draws over its main screen (the search field, the three
// setting fields, the activity light) and the help screen behind F1.
#pragma once

namespace zirconia {

void DrawStatusFields();
// Green while the selector waits for a key, red while it is busy.
void ShowActivity(bool ready);
// Shows the help image and note, waits for one key, fades out.
void ShowHelpScreen();

}  // namespace zirconia
