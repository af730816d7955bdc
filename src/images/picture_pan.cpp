// The large-picture view; see picture_pan.h.
#include "images/picture_pan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "ansi/keyboard_state.h"
#include "graphics/retrace_wait.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "textscreen/fade.h"

namespace zirconia {
namespace {

// The text viewers' kinetics, in eighths of a pixel a frame.
constexpr int32_t kKeySpeedStep = 6;
constexpr int32_t kGlideStep = 8;
constexpr int32_t kTopKeySpeed = 64;

constexpr uint8_t kScanF = 0x21;
constexpr uint8_t kScanCtrl = 0x1D;
constexpr uint8_t kScanF6 = 0x40;
constexpr uint8_t kScanOne = 0x02;  // the top row's 1 to 9: seconds a picture stays
constexpr uint8_t kScanNine = 0x0A;
constexpr uint8_t kScanKeypadMinus = 0x4A;
constexpr uint8_t kScanKeypadPlus = 0x4E;
// What INT 16h AH=00h gives for Ctrl-PgDn and Ctrl-PgUp.
constexpr uint8_t kBiosCtrlPgDn = 0x76;
constexpr uint8_t kBiosCtrlPgUp = 0x84;
constexpr unsigned kRestStepMs = 50;
constexpr uint16_t kCueLevel = 80;  // of the fade's 128
constexpr uint16_t kFullLevel = 128;
constexpr unsigned kCueMs = 300;
constexpr uint32_t kBarThickness = 4;
constexpr int kBarFrames = 35;  // half a second after the last move
constexpr uint32_t kLargestBlockKb = 0xFFFF;
constexpr uint32_t kChunkBytes = 32768;

// XMS moves are of an even number of bytes: lengths are rounded up, and
// rows are stored at an even stride so the extra byte is the row's own.
uint32_t Even(uint32_t bytes) {
  return (bytes + 1) & ~uint32_t{1};
}

// Scan codes that neither move the view nor end it: the shift keys and locks.
bool IsModifier(uint8_t scan) {
  return scan == 0x1D || scan == 0x2A || scan == 0x36 || scan == 0x38 || scan == 0x3A ||
         scan == 0x45 || scan == 0x46;
}

bool IsNavigation(uint8_t scan) {
  return scan == kScanLeft || scan == kScanRight || scan == kScanUp || scan == kScanDown ||
         scan == kScanPgUp || scan == kScanPgDn || scan == kScanHome || scan == kScanEnd ||
         scan == kScanF;
}

void Steer(int32_t& speed, bool less, bool more) {
  if (less) {
    if (speed > -kTopKeySpeed) speed -= kKeySpeedStep;
  } else if (more) {
    if (speed < kTopKeySpeed) speed += kKeySpeedStep;
  } else if (speed > 0) {
    speed = std::max<int32_t>(0, speed - kGlideStep);
  } else if (speed < 0) {
    speed = std::min<int32_t>(0, speed + kGlideStep);
  }
}

// The position moved by `speed` and kept inside 0..max, bouncing back at
// half the speed from an edge.
void Move(int32_t& position, int32_t& speed, int32_t max) {
  position += speed / 8;
  if (position < 0) {
    position = 0;
    speed = -speed / 2;
  } else if (position > max) {
    position = max;
    speed = -speed / 2;
  }
}

// The colour of the palette nearest to a 6-bit RGB, remembered for each
// colour asked once.
class NearestColour {
 public:
  explicit NearestColour(const DacPalette& palette) : palette_(palette), known_(1u << 18, -1) {}
  uint8_t operator()(uint32_t red, uint32_t green, uint32_t blue) {
    int16_t& slot = known_[red << 12 | green << 6 | blue];
    if (slot < 0) {
      uint32_t best = UINT32_MAX;
      for (std::size_t i = 0; i < palette_.size(); ++i) {
        const DeviceColour c = palette_[i];
        const int32_t dr = int32_t{c.red} - static_cast<int32_t>(red);
        const int32_t dg = int32_t{c.green} - static_cast<int32_t>(green);
        const int32_t db = int32_t{c.blue} - static_cast<int32_t>(blue);
        const auto distance = static_cast<uint32_t>(dr * dr * 3 + dg * dg * 4 + db * db * 2);
        if (distance < best) {
          best = distance;
          slot = static_cast<int16_t>(i);
        }
      }
    }
    return static_cast<uint8_t>(slot);
  }

 private:
  const DacPalette& palette_;
  std::vector<int16_t> known_;
};

// The open screen as the view draws on it: rows of the store's pixels.
class PanScreen {
 public:
  PanScreen(DirectScreen& direct, GraphicsDevice& device, const DacPalette& palette)
      : direct_(direct), device_(device), nearest_(palette) {
    width_ = direct.IsOpen() ? direct.width() : device.Width;
    height_ = direct.IsOpen() ? direct.height() : device.Height;
    dark_ = direct.IsOpen() ? direct.Pack(64, 64, 64) : nearest_(16, 16, 16);
    bright_ = direct.IsOpen() ? direct.Pack(255, 255, 255) : nearest_(63, 63, 63);
  }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool direct() const { return direct_.IsOpen(); }
  NearestColour& nearest() { return nearest_; }

  void PutRow(int32_t y, int32_t x, uint32_t count, const uint8_t* pixels) {
    if (direct()) {
      uint32_t* row = direct_.Row(y);
      if (row != nullptr) std::memcpy(row + x, pixels, std::size_t{count} * 4);
    } else {
      device_.PutWideRow(y, x, count, pixels);
    }
  }
  // A run of one colour: 0 black (colour 0), 1 the bars' track, 2 their thumb.
  void Fill(int32_t y, int32_t x, uint32_t count, int shade) {
    const uint32_t value = shade == 0 ? 0 : shade == 1 ? dark_ : bright_;
    if (direct()) {
      uint32_t* row = direct_.Row(y);
      if (row != nullptr) std::fill(row + x, row + x + count, value);
    } else {
      std::vector<uint8_t> run(count, static_cast<uint8_t>(value));
      device_.PutWideRow(y, x, count, run.data());
    }
  }

 private:
  DirectScreen& direct_;
  GraphicsDevice& device_;
  NearestColour nearest_;
  int32_t width_ = 0, height_ = 0;
  uint32_t dark_ = 0, bright_ = 0;
};

}  // namespace

void PanStep(PanState& state, const PanKeys& keys, int32_t maxX, int32_t maxY, int32_t screenWidth,
             int32_t screenHeight) {
  Steer(state.speedX, keys.left, keys.right);
  Steer(state.speedY, keys.up, keys.down);
  if (keys.pageUp || keys.pageDown) {
    state.y = std::clamp(state.y + (keys.pageUp ? -screenHeight : screenHeight), 0, maxY);
    state.speedY = 0;
  }
  if (keys.home || keys.end) {
    state.x = std::clamp(state.x + (keys.home ? -screenWidth : screenWidth), 0, maxX);
    state.speedX = 0;
  }
  Move(state.x, state.speedX, maxX);
  Move(state.y, state.speedY, maxY);
}

bool PanSlideStep(PanState& state, int32_t& pass, int32_t maxX, int32_t maxY, int32_t screenWidth,
                  int32_t pixels) {
  state.speedX = state.speedY = 0;
  auto toward = [pixels](int32_t value, int32_t target) {
    return value < target ? std::min(target, value + pixels) : std::max(target, value - pixels);
  };
  const int32_t targetX = std::min(maxX, pass * screenWidth);
  if (state.x != targetX) {
    state.x = toward(state.x, targetX);
    return false;
  }
  const int32_t targetY = pass % 2 == 0 ? maxY : 0;
  state.y = toward(state.y, targetY);
  if (state.y != targetY) return false;
  if (targetX >= maxX) return true;
  ++pass;
  return false;
}

bool PicturePan::Hold(uint16_t width, uint16_t height, uint32_t pixelBytes) {
  if (!XmsPresent()) return false;
  const uint64_t bytes = uint64_t{Even(uint32_t{width} * pixelBytes)} * height;
  const uint64_t kb = (bytes + 1023) / 1024;
  if (kb == 0 || kb > kLargestBlockKb || kb > XmsLargestFreeKb()) return false;
  if (!block_.Allocate(static_cast<uint16_t>(kb))) return false;
  bounce_ = std::make_unique<platform::HeapBlock>(kChunkBytes);
  width_ = width;
  height_ = height;
  pixelBytes_ = pixelBytes;
  stride_ = Even(uint32_t{width} * pixelBytes);
  return true;
}

void PicturePan::StoreRow(uint16_t row, const uint8_t* pixels, uint16_t count) {
  if (!IsHeld() || row >= height_) return;
  const uint32_t bytes = uint32_t{std::min(count, width_)} * pixelBytes_;
  const platform::HeapBlock& bounce = *bounce_;
  const uint32_t start = uint32_t{row} * stride_;
  for (uint32_t done = 0; done < bytes; done += kChunkBytes) {
    const uint32_t piece = std::min(kChunkBytes, bytes - done);
    std::memcpy(bounce.bytes(), pixels + done, piece);
    XmsWrite(block_.handle(), platform::AddressOf(bounce.bytes()), start + done, Even(piece));
  }
}

namespace {

// Where the picture's first pixel lands on the screen that way: centred
// when the picture is the smaller, else moved by the position.
int32_t Origin(int32_t screen, int32_t picture, int32_t position) {
  return picture < screen ? (screen - picture) / 2 : -position;
}

}  // namespace

ViewResult PicturePan::Run(DirectScreen& direct, GraphicsDevice& device,
                           const DacPalette& palette) {
  PanScreen screen(direct, device, palette);
  const int32_t sw = screen.width(), sh = screen.height();
  const int32_t maxX = std::max<int32_t>(0, int32_t{width_} - sw);
  const int32_t maxY = std::max<int32_t>(0, int32_t{height_} - sh);
  PanState state{maxX / 2, maxY / 2, 0, 0};
  const uint32_t shownColumns = std::min<uint32_t>(width_, static_cast<uint32_t>(sw));
  const platform::HeapBlock bounce(
      std::max<uint32_t>(Even(shownColumns * pixelBytes_), kChunkBytes));

  auto drawPicture = [&](bool bars) {
    const int32_t ox = Origin(sw, width_, state.x), oy = Origin(sh, height_, state.y);
    const int32_t firstColumn = std::max(0, -ox);
    for (int32_t sy = std::max(0, oy); sy < sh && sy - oy < height_; ++sy) {
      const uint32_t offset = static_cast<uint32_t>(sy - oy) * stride_ +
                              static_cast<uint32_t>(firstColumn) * pixelBytes_;
      XmsRead(block_.handle(), offset, platform::AddressOf(bounce.bytes()),
              Even(shownColumns * pixelBytes_));
      screen.PutRow(sy, std::max(0, ox), shownColumns, bounce.bytes());
    }
    if (!bars) return;
    if (maxX > 0) {
      const int32_t from = state.x * sw / width_,
                    to = std::max(from + 1, (state.x + sw) * sw / width_);
      for (int32_t y = sh - static_cast<int32_t>(kBarThickness); y < sh; ++y) {
        screen.Fill(y, 0, static_cast<uint32_t>(sw), 1);
        screen.Fill(y, from, static_cast<uint32_t>(to - from), 2);
      }
    }
    if (maxY > 0) {
      const int32_t from = state.y * sh / height_,
                    to = std::max(from + 1, (state.y + sh) * sh / height_);
      const int32_t x = sw - static_cast<int32_t>(kBarThickness);
      for (int32_t y = 0; y < sh; ++y)
        screen.Fill(y, x, kBarThickness, y >= from && y < to ? 2 : 1);
    }
  };

  auto drawFitted = [&]() {
    // The largest size of the picture's aspect that fits the screen.
    int32_t ow = sw, oh = static_cast<int32_t>(int64_t{height_} * sw / width_);
    if (oh > sh) {
      oh = sh;
      ow = static_cast<int32_t>(int64_t{width_} * sh / height_);
    }
    ow = std::max(ow, 1);
    oh = std::max(oh, 1);
    const int32_t ox = (sw - ow) / 2, oy = (sh - oh) / 2;
    for (int32_t y = 0; y < sh; ++y) screen.Fill(y, 0, static_cast<uint32_t>(sw), 0);
    std::vector<uint16_t> columnOf(width_);
    std::vector<uint32_t> perColumn(static_cast<std::size_t>(ow), 0);
    for (uint32_t x = 0; x < width_; ++x) {
      columnOf[x] = static_cast<uint16_t>(uint64_t{x} * ow / width_);
      ++perColumn[columnOf[x]];
    }
    std::vector<uint32_t> sums(static_cast<std::size_t>(ow) * 3);
    std::vector<uint8_t> out(static_cast<std::size_t>(ow) * pixelBytes_);
    const uint32_t chunkPixels = kChunkBytes / pixelBytes_;
    for (int32_t fy = 0; fy < oh; ++fy) {
      const auto r0 = static_cast<uint32_t>(int64_t{fy} * height_ / oh);
      const auto r1 = std::max(r0 + 1, static_cast<uint32_t>(int64_t{fy + 1} * height_ / oh));
      std::fill(sums.begin(), sums.end(), 0);
      for (uint32_t r = r0; r < r1; ++r) {
        for (uint32_t x0 = 0; x0 < width_; x0 += chunkPixels) {
          const uint32_t count = std::min<uint32_t>(chunkPixels, width_ - x0);
          XmsRead(block_.handle(), r * stride_ + x0 * pixelBytes_,
                  platform::AddressOf(bounce.bytes()), Even(count * pixelBytes_));
          const uint8_t* from = bounce.bytes();
          for (uint32_t i = 0; i < count; ++i) {
            uint32_t* sum = &sums[std::size_t{columnOf[x0 + i]} * 3];
            if (pixelBytes_ == 4) {
              // Each colour is a byte lane of the packed pixel.
              sum[0] += from[i * 4];
              sum[1] += from[i * 4 + 1];
              sum[2] += from[i * 4 + 2];
            } else {
              const DeviceColour c = palette[from[i]];
              sum[0] += c.red;
              sum[1] += c.green;
              sum[2] += c.blue;
            }
          }
        }
      }
      for (int32_t c = 0; c < ow; ++c) {
        const uint32_t n = perColumn[static_cast<std::size_t>(c)] * (r1 - r0);
        const uint32_t* sum = &sums[static_cast<std::size_t>(c) * 3];
        const uint32_t a = (sum[0] + n / 2) / n, b = (sum[1] + n / 2) / n, d = (sum[2] + n / 2) / n;
        if (pixelBytes_ == 4) {
          const uint32_t packed = a | b << 8 | d << 16;
          std::memcpy(&out[static_cast<std::size_t>(c) * 4], &packed, 4);
        } else {
          out[static_cast<std::size_t>(c)] = screen.nearest()(a, b, d);
        }
      }
      screen.PutRow(oy + fy, ox, static_cast<uint32_t>(ow), out.data());
    }
  };

  // The slideshow: the whole picture at a steady speed from the top-left
  // corner, then its seconds of rest. A key (but F6 and the digits, which
  // set the seconds) stops it and leaves the view where it is. True when
  // the show moves on to the next piece.
  auto slide = [&]() -> bool {
    Slideshow& show = session_->slideshow;
    state = PanState{};
    drawPicture(false);
    int32_t pass = 0;
    bool whole = false;
    uint32_t restedMs = 0;
    KeyStateTable last = KeyState();
    while (show.running) {
      const KeyStateTable keys = KeyState();
      const KeyStateTable presses = TakeKeyPresses();
      for (uint8_t scan = 1; scan < 0x59; ++scan) {
        if (presses[scan] == 0 && (keys[scan] == 0 || last[scan] != 0)) continue;
        if (scan >= kScanOne && scan <= kScanNine) {
          show.pictureSeconds = static_cast<uint8_t>(scan - kScanOne + 1);
        } else if (scan != kScanF6 && !IsModifier(scan)) {
          show.running = false;
        }
      }
      last = keys;
      if (!show.running) break;
      if (!whole) {
        whole = PanSlideStep(state, pass, maxX, maxY, sw, show.scanLines);
        drawPicture(false);
        WaitForNextRetraceStart();
      } else if (restedMs < show.pictureSeconds * 1000u) {
        platform::Pause(kRestStepMs);
        restedMs += kRestStepMs;
      } else if (session_->neighbours.next) {
        return true;
      } else {
        show.running = false;  // the last piece: the show is over, the view goes on
      }
    }
    return false;
  };

  KeyState().fill(0);
  InstallKeyboardHandler();
  static_cast<void>(TakeKeyPresses());
  KeyStateTable before{};
  bool fitted = false;
  int sinceMove = kBarFrames;
  bool barsShown = false;
  uint8_t fromBios = 0;  // a key read through the BIOS, pressed this frame
  ViewResult result = ViewResult::BackToList;
  if (session_ != nullptr && session_->slideshow.running) {
    if (slide()) {
      RemoveKeyboardHandler();
      return ViewResult::NextPiece;
    }
    before = KeyState();
  } else {
    drawPicture(false);
  }
  for (;;) {
    const bool held = std::any_of(KeyState().begin() + 1, KeyState().begin() + 0x59,
                                  [](uint8_t down) { return down != 0; });
    if (!held && state.speedX == 0 && state.speedY == 0 && !barsShown) {
      // Nothing moves: wait for the next key through the BIOS, as the
      // other picture views do, so a still view costs nothing.
      RemoveKeyboardHandler();
      platform::Registers regs;
      regs.set_ah(0x00);
      platform::Interrupt(0x16, regs);
      const uint8_t scan = regs.ah();
      KeyState().fill(0);
      InstallKeyboardHandler();
      static_cast<void>(TakeKeyPresses());
      before.fill(0);
      // An arrow counts as held until its break reaches the table.
      if (scan == kScanLeft || scan == kScanRight || scan == kScanUp || scan == kScanDown) {
        KeyState()[scan] = 1;
      } else {
        fromBios = scan;
      }
    }
    const KeyStateTable keys = KeyState();
    const KeyStateTable presses = TakeKeyPresses();
    auto pressed = [&](uint8_t scan) {
      return scan == fromBios || presses[scan] != 0 || (keys[scan] != 0 && before[scan] == 0);
    };
    if (session_ != nullptr && pressed(kScanF6)) {
      session_->slideshow.running = true;
      fitted = false;
      barsShown = false;
      if (slide()) {
        result = ViewResult::NextPiece;
        break;
      }
      before = KeyState();
      fromBios = 0;
      continue;
    }
    // The next and previous piece, toward one the list holds; at an end
    // the picture dims for a moment (or, in direct colour, shows its bars).
    const bool ctrl = keys[kScanCtrl] != 0;
    std::optional<ViewResult> move;
    if (fromBios == kBiosCtrlPgDn || (ctrl && pressed(kScanPgDn)) || pressed(kScanKeypadPlus)) {
      move = ViewResult::NextPiece;
    } else if (fromBios == kBiosCtrlPgUp || (ctrl && pressed(kScanPgUp)) ||
               pressed(kScanKeypadMinus)) {
      move = ViewResult::PreviousPiece;
    }
    if (move && session_ != nullptr && MoveAllowed(*move, session_->neighbours)) {
      result = *move;
      break;
    }
    if (move) {
      if (screen.direct()) {
        sinceMove = 0;
        drawPicture(true);
        barsShown = true;
      } else {
        ReadPalette();
        WriteScaledPalette(kCueLevel, 0, 256);
        platform::Pause(kCueMs);
        WriteScaledPalette(kFullLevel, 0, 256);
      }
      fromBios = 0;
      before = keys;
      continue;
    }
    // A BIOS key past the table's codes (Alt and Ctrl keys) ends it too.
    bool ended = fromBios != 0 && !IsNavigation(fromBios) && !IsModifier(fromBios);
    for (uint8_t scan = 1; scan < 0x59 && !ended; ++scan)
      if (pressed(scan) && !IsNavigation(scan) && !IsModifier(scan)) ended = true;
    if (ended) break;
    if (pressed(kScanF)) {
      fitted = !fitted;
      state.speedX = state.speedY = 0;
      if (fitted) {
        drawFitted();
      } else {
        drawPicture(false);
      }
      barsShown = false;
    } else if (!fitted) {
      const PanState was = state;
      const PanKeys panKeys{keys[kScanLeft] != 0, keys[kScanRight] != 0, keys[kScanUp] != 0,
                            keys[kScanDown] != 0, pressed(kScanPgUp),    pressed(kScanPgDn),
                            pressed(kScanHome),   pressed(kScanEnd)};
      PanStep(state, panKeys, maxX, maxY, sw, sh);
      const bool moved = state.x != was.x || state.y != was.y;
      sinceMove = moved ? 0 : std::min(sinceMove + 1, kBarFrames);
      const bool bars = sinceMove < kBarFrames;
      if (moved || bars != barsShown) drawPicture(bars);
      barsShown = bars;
    }
    fromBios = 0;
    before = keys;
    WaitForNextRetraceStart();
  }
  RemoveKeyboardHandler();
  // The view ends on the picture, not on the bars.
  if (barsShown) drawPicture(false);
  return result;
}

}  // namespace zirconia
