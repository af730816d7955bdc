// DisplayMode names and the table of graphics modes found available.
#include "graphics/display_modes.h"

#include "run/run_bound.h"

namespace zirconia {
namespace {

constexpr std::array<std::string_view, kDisplayModeCount> kDisplayModeNames = {
    "80x25 Text", "80x50 Text", "320x200",  "640x400",
    "640x480",    "800x600",    "1024x768", "1280x1024"};

constexpr std::array<bool, kDisplayModeCount> kInitialAvailability = {false, false, true,  false,
                                                                      false, false, false, false};

struct DisplayModesState {
  std::array<bool, kDisplayModeCount> modeAvailable = kInitialAvailability;
};

RunBound<DisplayModesState> displayModes;

}  // namespace

std::string_view DisplayModeName(DisplayMode mode) {
  return mode < kDisplayModeCount ? kDisplayModeNames[mode] : std::string_view{};
}

std::array<bool, kDisplayModeCount>& ModeAvailable() {
  return displayModes->modeAvailable;
}

}  // namespace zirconia
