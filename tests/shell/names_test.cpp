// PadText and FileExtension.
#include "shell/names.h"

#include <gtest/gtest.h>

namespace {

using zirconia::FileExtension;
using zirconia::PadText;

TEST(PadText, PadsOrCuts) {
  struct Case {
    const char* text;
    uint8_t width;
    char fill;
    const char* expected;
  };
  // The result is exactly `width` characters: "ABCDEFG" at 4 loses its tail, "ABCD" at 4 gains no
  // fill, and width 0 gives an empty string.
  const Case cases[] = {
      {"ABC", 5, '.', "ABC.."}, {"ABCDEFG", 4, ' ', "ABCD"}, {"ABCD", 4, '*', "ABCD"},
      {"", 3, '-', "---"},      {"XYZ", 0, ' ', ""},         {"", 0, ' ', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PadText(c.text, c.width, c.fill), c.expected) << c.text;
}

TEST(FileExtension, FromTheFirstDotOfTheLastComponent) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // The dot counts towards the result, with at most three characters after it, so "TRAIL." gives
  // "." but "README" nothing. A dot before the last backslash belongs to a directory and is
  // ignored.
  const Case cases[] = {
      {"PIC.GIF", ".GIF"},
      {"README", ""},
      {"A.BCDEF", ".BCD"},
      {"PIC.GI", ".GI"},
      {"ARCH.TAR.GZ", ".TAR"},
      {"DIR.X\\FILE", ""},
      {"C:NAME.PCX", ".PCX"},
      {"C:\\ART.D\\X.BMP", ".BMP"},
      {"TRAIL.", "."},
      {".HIDDEN", ".HID"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExtension(c.name), c.expected) << c.name;
}

}  // namespace
