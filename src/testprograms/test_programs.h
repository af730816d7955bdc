// Small built-in programs that exercise the emulated PC through pc.h alone,
// selected with the developer option --program NAME in place of the viewer.
// The platform's whole-program tests drive them through the headless front
// end and compare the captures with what they wrote.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/graphics_device.h"

namespace testprograms {

// The program called `name`, or an empty function when there is none.
std::function<void()> FindTestProgram(const std::string& name);
std::vector<std::string> TestProgramNames();

// Counts vertical retraces, showing the count on row 1; a key read between
// frames is shown on row 2 with the frame count; Esc ends with exit code 0,
// and so does reaching `frames` (negative: never).
void RetraceProgram(int64_t frames);

// The picture of the `rows` program: colour index of pixel (x, y), and the
// DAC levels of each index (no two alike).
uint8_t RowsPatternIndex(int x, int y);
zirconia::DeviceColour RowsPatternColour(uint8_t index);

// The picture of the `direct` program: 8-bit red, green and blue of pixel
// (x, y); each mode keeps the top bits its fields have room for.
std::array<uint8_t, 3> DirectPatternColour(int x, int y);

}  // namespace testprograms
