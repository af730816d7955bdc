// What the browser front end asks of its page (page_library.js): the
// functions the page's script gives the compiled program. Time comes from
// performance.now() through emscripten_get_now().
#pragma once

#include <cstdint>

extern "C" {
// Lets the browser run its event loop for up to `milliseconds`: returns
// sooner when input arrives. The only call that unwinds the program's stack
// (Asyncify) and later resumes it.
void zc_page_sleep(double milliseconds);
// The next input the page queued, or -1: see PageInput.
int zc_page_next_input();
// Copies the directory the user dropped (a path in the in-memory file
// system) into `buffer`; its length, 0 when none is waiting.
int zc_page_take_directory(char* buffer, int size);
// The device pixels the picture may cover.
void zc_page_area(int* width, int* height);
// Puts `width` x `height` RGBA pixels on the picture canvas and shows them
// at `box*` device pixels inside the area: each line `lineFactor` times,
// widened `widening` times and then smoothly narrowed to the box, as the
// window does (lineFactor 0: smoothly shrunk to the box).
void zc_page_show(const uint8_t* rgba, int width, int height, int boxX, int boxY, int boxWidth,
                  int boxHeight, int lineFactor, int widening);
void zc_page_set_title(const char* title);
// One line of the frame log: a frame presented, when it began and ended
// (ms since the machine started) and whether the picture changed.
void zc_page_log_frame(double frame, double begin, double end, int changed);
// The program blocks on the keyboard (start-up is over once it first does).
void zc_page_waiting_for_key(double when);
// The page learns the layout: KeyboardEvent.code name -> HostKey number.
void zc_page_register_key(const char* domCode, int hostKey);
// The run ended with `exitCode`; the page says so until the next run.
void zc_page_run_ended(int exitCode);
}

namespace frontend {

// An input word from zc_page_next_input: kind in bits 16 and up, for keys
// the HostKey number in bits 1-8 and "down" in bit 0.
enum class PageInput : int {
  Key = 0,
  NewDirectory = 1,  // zc_page_take_directory has it
  FocusLost = 2,     // every held key goes up
};

}  // namespace frontend
