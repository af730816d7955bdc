// DAC register access and the default tables a mode set loads.
#include "platform/vga/dac.h"

namespace platform {

void Dac::SetReadIndex(uint8_t index) {
  readIndex_ = index;
  readComponent_ = 0;
  lastWasRead_ = true;
}

void Dac::SetWriteIndex(uint8_t index) {
  writeIndex_ = index;
  writeComponent_ = 0;
  lastWasRead_ = false;
}

void Dac::WriteData(uint8_t value) {
  // The three levels are collected and take effect together with blue.
  // They gather in one word, as a fade streams 768 of these writes a frame.
  const uint32_t level = value & 0x3Fu;
  pending_ = writeComponent_ == 0 ? level : pending_ | level << (8 * writeComponent_);
  if (++writeComponent_ == 3) {
    colors_[writeIndex_] =
        DacColor{static_cast<uint8_t>(pending_), static_cast<uint8_t>(pending_ >> 8),
                 static_cast<uint8_t>(pending_ >> 16)};
    ++generation_;
    writeComponent_ = 0;
    ++writeIndex_;
  }
}

uint8_t Dac::ReadData() {
  const DacColor& color = colors_[readIndex_];
  uint8_t value = readComponent_ == 0 ? color.red : readComponent_ == 1 ? color.green : color.blue;
  if (++readComponent_ == 3) {
    readComponent_ = 0;
    ++readIndex_;
  }
  return value;
}

void Dac::SetColor(int index, DacColor color) {
  colors_[index & 0xFF] =
      DacColor{static_cast<uint8_t>(color.red & 0x3F), static_cast<uint8_t>(color.green & 0x3F),
               static_cast<uint8_t>(color.blue & 0x3F)};
  ++generation_;
}

void Dac::LoadDefault(DacTable table) {
  colors_ = DefaultDacColors(table);
  ++generation_;
}

namespace {

// The 16 colours of the PC: blue, green, red bits at half level, intensity
// adding a third; colour 6 is brown (green at a third).
DacColor PcColor(int index) {
  auto level = [&](int bit) -> uint8_t {
    return static_cast<uint8_t>((index & bit ? 42 : 0) + (index & 8 ? 21 : 0));
  };
  DacColor color{level(4), level(2), level(1)};
  if (index == 6) color.green = 21;
  return color;
}

// 24 hues around the colour wheel from blue through magenta, red, yellow,
// green and cyan, each component stepping through the five levels.
void AddHueRamp(std::array<DacColor, 256>& colors, int& next, const std::array<uint8_t, 5>& v) {
  auto put = [&](uint8_t r, uint8_t g, uint8_t b) { colors[next++] = DacColor{r, g, b}; };
  for (int i = 0; i <= 4; ++i) put(v[i], v[0], v[4]);  // blue -> magenta
  for (int i = 3; i >= 0; --i) put(v[4], v[0], v[i]);  // magenta -> red
  for (int i = 1; i <= 4; ++i) put(v[4], v[i], v[0]);  // red -> yellow
  for (int i = 3; i >= 0; --i) put(v[i], v[4], v[0]);  // yellow -> green
  for (int i = 1; i <= 4; ++i) put(v[0], v[4], v[i]);  // green -> cyan
  for (int i = 3; i >= 1; --i) put(v[0], v[i], v[4]);  // cyan -> blue
}

}  // namespace

std::array<DacColor, 256> DefaultDacColors(DacTable table) {
  std::array<DacColor, 256> colors{};
  if (table != DacTable::Vga256) {
    // 64-register tables; the registers above 3Fh keep the 256-colour
    // default, so a program reading all 256 gets a defined palette.
    colors = DefaultDacColors(DacTable::Vga256);
    for (int i = 0; i < 64; ++i) {
      auto two = [&](int high, int low) -> uint8_t {
        return static_cast<uint8_t>((i & high ? 42 : 0) + (i & low ? 21 : 0));
      };
      switch (table) {
        case DacTable::Ega64:
          colors[i] = DacColor{two(0x04, 0x20), two(0x02, 0x10), two(0x01, 0x08)};
          break;
        case DacTable::Cga64:
          colors[i] = PcColor((i & 7) | (i & 0x10 ? 8 : 0));
          break;
        default: {
          uint8_t grey = two(0x08, 0x10);
          colors[i] = DacColor{grey, grey, grey};
          break;
        }
      }
    }
    return colors;
  }
  for (int i = 0; i < 16; ++i) colors[i] = PcColor(i);
  constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) colors[16 + i] = DacColor{kGreys[i], kGreys[i], kGreys[i]};
  // Three brightnesses, each at high, medium and low saturation.
  constexpr std::array<uint8_t, 5> kRamps[9] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  };
  int next = 32;
  for (const auto& ramp : kRamps) AddHueRamp(colors, next, ramp);
  return colors;  // 248-255 stay black
}

}  // namespace platform
