// Start-up and shutdown: save what the program will disturb of the user's
// screen, print the start-up report (XMS, VESA, mouse), and put it all back
// at the end.
#pragma once

namespace zirconia {

// Finds the XMS driver first, then saves the user's screen and reports.
// Returns with the screen faded to black, or ends the program with exit
// code 255 when there is too little extended memory.
void StartUp();
// Returns with the user's directory, text mode, screen and cursor back.
void Shutdown();

}  // namespace zirconia
