// What a picture view says when its decoder did not finish the picture: a
// line over the bottom-left corner of a picture that was partly shown, or
// a line on the list's text screen for a file that showed nothing.
#pragma once

#include <string_view>

#include "images/view_frame.h"

namespace zirconia {

// `text` in the ROM's 8x8 glyphs, light on dark, on the bottom rows of the
// open screen (the picture kept for panning is not changed).
void NoteOnPicture(PictureScreen& screen, std::string_view text);
// "NAME: text" in one line across the middle of the text screen.
void NoteOnTextScreen(std::string_view fileName, std::string_view text);

}  // namespace zirconia
