// The scroll viewer's per-frame physics on its own: acceleration, glide,
// bounce, Home/End and which key of a group wins.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "ansi/scroll_view.h"

namespace zirconia {
namespace {

// A page of 1000 lines in 80x25: MaxScrollY = 975 x 16 = 15600.
constexpr ScrollGeometry kTallPage{1000, 80, 25, 16};
constexpr int32_t kTallMax = 15600;

KeyStateTable Keys(std::initializer_list<uint8_t> down) {
  KeyStateTable keys{};
  for (uint8_t code : down) keys[code] = 1;
  return keys;
}

// Per-frame moves over `frames` frames with the same keys held.
std::vector<int32_t> Moves(ScrollState& state, const KeyStateTable& keys, int frames,
                           const ScrollGeometry& geometry = kTallPage) {
  std::vector<int32_t> moves;
  for (int i = 0; i < frames; ++i) {
    const int32_t before = state.scrollY;
    ScrollStep(state, keys, geometry);
    moves.push_back(state.scrollY - before);
  }
  return moves;
}

TEST(ScrollPhysics, HoldingDownFromRestThenLettingGo) {
  ScrollState state;
  const std::vector<int32_t> accelerating = {0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 8, 8};
  EXPECT_EQ(Moves(state, Keys({kScanDown}), 14), accelerating);
  EXPECT_EQ(state.speedY, 66);
  EXPECT_EQ(state.scrollY, 69);

  // Let go at 66: 58, 50, ... 2 glide on by 7 ... 0, 28 scan lines in all,
  // and the speed then swings between -6 and 2 without moving the page.
  const std::vector<int32_t> glide = {7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(Moves(state, Keys({}), 12), glide);
  EXPECT_EQ(state.scrollY, 69 + 28);
  Moves(state, Keys({}), 101);
  EXPECT_EQ(state.scrollY, 97);
  EXPECT_TRUE(state.speedY == -6 || state.speedY == 2) << state.speedY;
}

TEST(ScrollPhysics, UpMirrorsDownAndStopsAtTheTop) {
  ScrollState state{500, 0, 0, 0};
  const std::vector<int32_t> accelerating = {0, -1, -2, -3, -3, -4, -5, -6, -6, -7, -8, -8};
  EXPECT_EQ(Moves(state, Keys({kScanUp}), 12), accelerating);
  EXPECT_EQ(state.speedY, -66);
  // Reaching the top at -66 bounces back at half speed.
  state.scrollY = 5;
  ScrollStep(state, Keys({kScanUp}), kTallPage);
  EXPECT_EQ(state.scrollY, 0);
  EXPECT_EQ(state.speedY, 33);
}

TEST(ScrollPhysics, BottomBounceAtHalfSpeed) {
  ScrollState state{kTallMax - 3, 0, 66, 0};
  ScrollStep(state, Keys({kScanDown}), kTallPage);
  EXPECT_EQ(state.scrollY, kTallMax);
  EXPECT_EQ(state.speedY, -33);
  // The bounce then glides back up: -33 + 8 = -25 moves -3.
  ScrollStep(state, Keys({}), kTallPage);
  EXPECT_EQ(state.scrollY, kTallMax - 3);
  EXPECT_EQ(state.speedY, -25);
  // The halving truncates toward zero: -83 at the top gives 41.
  ScrollState top{2, 0, -75, 0};
  ScrollStep(top, Keys({kScanPgUp}), kTallPage);  // -83 moves -10
  EXPECT_EQ(top.scrollY, 0);
  EXPECT_EQ(top.speedY, 41);
}

TEST(ScrollPhysics, PageKeysHaveNoTopSpeed) {
  ScrollState state;
  Moves(state, Keys({kScanPgDn}), 20);
  EXPECT_EQ(state.speedY, 160);
  EXPECT_EQ(state.scrollY, 210);  // 1 + 2 + ... + 20
  Moves(state, Keys({kScanPgUp}), 30);
  EXPECT_EQ(state.speedY, -80);
}

TEST(ScrollPhysics, HomeAndEndKeepTheSpeed) {
  // Home while moving down: back to 0 each frame, then moved by the speed.
  ScrollState state{3000, 0, 66, 0};
  EXPECT_EQ(Moves(state, Keys({kScanHome}), 3), (std::vector<int32_t>{-2992, 0, 0}));
  EXPECT_EQ(state.scrollY, 8);
  EXPECT_EQ(state.speedY, 66);
  // Let go: the page moves on from the top.
  ScrollStep(state, Keys({}), kTallPage);
  EXPECT_EQ(state.scrollY, 15);

  // End at rest shows the last line on the bottom row.
  ScrollState rest;
  ScrollStep(rest, Keys({kScanEnd}), kTallPage);
  EXPECT_EQ(rest.scrollY, kTallMax);
  EXPECT_EQ(rest.speedY, 0);
}

struct PriorityCase {
  std::vector<uint8_t> keys;
  int16_t speedY;
  int32_t scrollY;
};

TEST(ScrollPhysics, FirstKeyOfTheVerticalGroupActs) {
  // From scan line 1000 at speed 16.
  const PriorityCase cases[] = {
      {{kScanPgUp, kScanUp, kScanPgDn, kScanDown, kScanHome, kScanEnd}, 8, 1001},
      {{kScanUp, kScanPgDn, kScanDown, kScanHome, kScanEnd}, 10, 1001},
      {{kScanPgDn, kScanDown, kScanHome, kScanEnd}, 24, 1003},
      {{kScanDown, kScanHome, kScanEnd}, 22, 1002},
      {{kScanHome, kScanEnd}, 16, 2},
      {{kScanEnd}, 16, kTallMax},  // moved past the end, clamped, bounced
      {{kScanUp, kScanDown}, 10, 1001},
      {{kScanPgUp, kScanDown}, 8, 1001},
      {{}, 8, 1001},
  };
  for (const auto& c : cases) {
    ScrollState state{1000, 0, 16, 0};
    KeyStateTable keys{};
    for (uint8_t code : c.keys) keys[code] = 1;
    ScrollStep(state, keys, kTallPage);
    EXPECT_EQ(state.scrollY, c.scrollY) << testing::PrintToString(c.keys);
    if (c.scrollY != kTallMax) {
      EXPECT_EQ(state.speedY, c.speedY) << testing::PrintToString(c.keys);
    }
  }
  ScrollState end{1000, 0, 16, 0};
  ScrollStep(end, Keys({kScanEnd}), kTallPage);
  EXPECT_EQ(end.speedY, -8);
}

TEST(ScrollPhysics, ShortPageNeverMoves) {
  for (int32_t lines : {0, 1, 25}) {
    const ScrollGeometry shortPage{lines, 80, 25, 16};
    EXPECT_EQ(MaxScrollY(shortPage), 0);
    for (uint8_t code : {kScanPgUp, kScanUp, kScanPgDn, kScanDown, kScanHome, kScanEnd}) {
      ScrollState state;
      for (int frame = 0; frame < 30; ++frame) {
        ScrollStep(state, Keys({code}), shortPage);
        ASSERT_EQ(state.scrollY, 0) << "lines " << lines << " key " << int{code};
      }
    }
  }
  EXPECT_EQ(MaxScrollY({26, 80, 25, 16}), 16);
  EXPECT_EQ(MaxScrollY({100, 80, 50, 8}), 400);
}

TEST(ScrollPhysics, SidewaysMovesAsUpAndDownDo) {
  // An 80-cell page cannot move sideways at all.
  ScrollState narrow;
  Moves(narrow, Keys({kScanRight}), 5);
  EXPECT_EQ(narrow.scrollX, 0);

  // A 200-cell page of 9-dot cells: 1080 dots of room.
  const ScrollGeometry wide{1000, 200, 25, 16, 9};
  EXPECT_EQ(MaxScrollX(wide), 1080);
  EXPECT_EQ(MaxScrollX({1000, 200, 25, 16, 8}), 960);
  // Held Right: the speeds and steps of held Down (6, 12, ... 66).
  ScrollState state;
  std::vector<int> steps;
  for (int i = 0; i < 12; ++i) {
    const int before = state.scrollX;
    ScrollStep(state, Keys({kScanRight}), wide);
    steps.push_back(state.scrollX - before);
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8}));
  EXPECT_EQ(state.speedX, 66);
  // Let go: the glide of 28 dots.
  const int held = state.scrollX;
  for (int i = 0; i < 12; ++i) ScrollStep(state, Keys({}), wide);
  EXPECT_EQ(state.scrollX, held + 28);
  // Left and Right together act as Left; the left edge bounces at half speed.
  ScrollState atLeft{0, 4, 0, -40};
  ScrollStep(atLeft, Keys({kScanLeft, kScanRight}), wide);
  EXPECT_EQ(atLeft.scrollX, 0);
  EXPECT_EQ(atLeft.speedX, 23);  // -46 reversed and halved
  ScrollState atRight{0, 1075, 0, 60};
  ScrollStep(atRight, Keys({}), wide);
  EXPECT_EQ(atRight.scrollX, 1080);
  EXPECT_EQ(atRight.speedX, -26);  // 52 after the glide step, reversed and halved
  // The sideways keys leave the vertical movement alone, and the other way.
  ScrollState both;
  for (int i = 0; i < 3; ++i) ScrollStep(both, Keys({kScanRight, kScanDown}), wide);
  EXPECT_EQ(both.speedX, 18);
  EXPECT_EQ(both.speedY, 18);
}

}  // namespace
}  // namespace zirconia
