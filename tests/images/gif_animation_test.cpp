// Animated GIF through the whole program, headless: each frame on the
// screen for its delay, each disposal method's effect on the next frame,
// the NETSCAPE2.0 loop, and the pause and step keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif_bytes.h"
#include "support/png_read.h"
#include "support/process_spawner.h"

namespace zctest {
namespace {

constexpr int kSize = 8;
constexpr int kOriginX = 160 - kSize / 2, kOriginY = 100 - kSize / 2;  // centred in 13h

std::string Control(int delay, int disposal, bool transparent = false, int index = 0) {
  return std::string("\x21\xF9\x04", 3) + static_cast<char>(disposal << 2 | (transparent ? 1 : 0)) +
         Le16(static_cast<uint16_t>(delay)) + static_cast<char>(index) + '\0';
}

// A frame at (left, top) of w x h pixels, from a function of its pixel.
template <typename Pixel>
std::string Frame(int left, int top, int w, int h, Pixel pixel) {
  std::string bytes = std::string("\x2C") + Le16(static_cast<uint16_t>(left)) +
                      Le16(static_cast<uint16_t>(top)) + Le16(static_cast<uint16_t>(w)) +
                      Le16(static_cast<uint16_t>(h)) + '\0';
  std::vector<int> codes = {4};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      codes.push_back(pixel(x, y));
      if (codes.size() % 3 == 0) codes.push_back(4);  // clears keep every code 3 bits
    }
  }
  codes.push_back(5);
  return bytes + GifCodes(2, codes);
}

std::string Netscape(int loops) {
  return std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16) + Le16(static_cast<uint16_t>(loops)) +
         '\0';
}

// Four frames: all colour 1 (kept), a 4x4 of colour 2 at (2,2) (disposed
// to the background, colour 0), a 4x4 of colour 3 at (4,4) with a
// transparent corner (restored to what was before), one pixel of colour 2
// at (7,0).
std::string Animation(const std::string& loop) {
  // Colours 0-3: black, red, green, blue.
  const std::string header = "GIF89a" + Le16(kSize) + Le16(kSize) + std::string("\x81\0\0", 3) +
                             std::string("\0\0\0\xFF\0\0\0\xFF\0\0\0\xFF", 12);
  return header + loop + Control(10, 1) + Frame(0, 0, kSize, kSize, [](int, int) { return 1; }) +
         Control(20, 2) + Frame(2, 2, 4, 4, [](int, int) { return 2; }) + Control(30, 3, true, 0) +
         Frame(4, 4, 4, 4, [](int x, int y) { return x == 0 && y == 0 ? 0 : 3; }) + Control(10, 1) +
         Frame(7, 0, 1, 1, [](int, int) { return 2; }) + ";";
}

// The colour index a shot shows at picture pixel (x, y).
int IndexAt(const RgbImage& shot, int x, int y) {
  const RgbImage::Pixel p = shot.At(kOriginX + x, kOriginY + y);
  return p.r > 128 ? 1 : p.g > 128 ? 2 : p.b > 128 ? 3 : 0;
}

// The picture as rows of index digits.
std::string Picture(const RgbImage& shot) {
  std::string rows;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) rows += static_cast<char>('0' + IndexAt(shot, x, y));
    rows += '\n';
  }
  return rows;
}

const char* const kFrame0 =
    "11111111\n11111111\n11111111\n11111111\n11111111\n11111111\n11111111\n11111111\n";
const char* const kFrame1 =
    "11111111\n11111111\n11222211\n11222211\n11222211\n11222211\n11111111\n11111111\n";
// Frame 1 disposed to colour 0, frame 2 over it; its transparent corner
// shows the cleared pixel below.
const char* const kFrame2 =
    "11111111\n11111111\n11000011\n11000011\n11000333\n11003333\n11113333\n11113333\n";
// Frame 2 restored to what was before it, then frame 3's pixel.
const char* const kFrame3 =
    "11111112\n11111111\n11000011\n11000011\n11000011\n11000011\n11111111\n11111111\n";

TEST(GifAnimation, FramesAtTheirDelaysWithEachDisposal) {
  TempDir art, out;
  WriteFile(art / "ANIM.GIF", Animation(""));
  // The view opens at Enter; the frames change 7, 21 and 42 frames later
  // (10, 20 and 30 hundredths at 70 frames a second). Shots in the middle
  // of each.
  auto at = [&](const std::string& name) { return " shot:" + (out / name).string(); };
  const std::string script = "idle \"ANIM.GIF\" Enter" + at("f0.png") + " wait:10" + at("f1.png") +
                             " wait:20" + at("f2.png") + " wait:20" + at("f3.png") + " idle" +
                             at("end.png") + " Space idle Esc";
  RunResult run = RunHeadless({"--keys", script, art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Picture(ReadPng(out / "f0.png")), kFrame0);
  EXPECT_EQ(Picture(ReadPng(out / "f1.png")), kFrame1);
  EXPECT_EQ(Picture(ReadPng(out / "f2.png")), kFrame2);
  EXPECT_EQ(Picture(ReadPng(out / "f3.png")), kFrame3);
  // Played once, it stays on its last frame until a key.
  EXPECT_EQ(Picture(ReadPng(out / "end.png")), kFrame3);
}

TEST(GifAnimation, LoopsAsNetscapeSaysPausesAndSteps) {
  TempDir art, out;
  WriteFile(art / "ANIM.GIF", Animation(Netscape(1)));
  auto at = [&](const std::string& name) { return " shot:" + (out / name).string(); };
  // The second pass starts 49 frames after the first: frame 1 of it is on
  // the screen 56 to 70 frames after Enter. P there pauses; Right steps
  // to frame 2 of that pass, and the view stays there.
  const std::string script = "idle \"ANIM.GIF\" Enter wait:60" + at("again.png") + " P wait:40" +
                             at("paused.png") + " Right wait:5" + at("stepped.png") + " wait:60" +
                             at("still.png") + " Space idle Esc";
  RunResult run = RunHeadless({"--keys", script, art.path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Picture(ReadPng(out / "again.png")), kFrame1);
  EXPECT_EQ(Picture(ReadPng(out / "paused.png")), kFrame1);
  EXPECT_EQ(Picture(ReadPng(out / "stepped.png")), kFrame2);
  EXPECT_EQ(Picture(ReadPng(out / "still.png")), kFrame2);
}

}  // namespace
}  // namespace zctest
