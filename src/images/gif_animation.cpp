// The GIF player; see gif_animation.h.
#include "images/gif_animation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bytes/byte_source.h"
#include "graphics/retrace_wait.h"
#include "graphics/vga_ports.h"
#include "images/gif_decoder.h"
#include "images/gif_input.h"
#include "images/image_file.h"
#include "images/picture_limits.h"
#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint8_t kImageIntroducer = 0x2C;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kColourTableFlag = 0x80;
constexpr uint8_t kScanRight = 0x4D;
// Delays under 2 hundredths are played as 10, as viewers have long done.
constexpr uint32_t kShortestDelay = 2;
constexpr uint32_t kDefaultDelay = 10;
constexpr uint32_t kFramesPerSecond = 70;

enum class Disposal : uint8_t { None = 0, Keep = 1, Background = 2, Previous = 3 };

struct FrameControl {
  uint32_t delay = 0;  // hundredths of a second
  Disposal disposal = Disposal::None;
  bool transparent = false;
  uint8_t transparentIndex = 0;
};

// The logical screen as the frames build it, and the screen it shows on.
struct Canvas {
  uint16_t width = 0, height = 0;
  uint8_t background = 0;
  std::vector<uint8_t> pixels;
  GraphicsDevice* device = nullptr;
  int32_t originX = 0, originY = 0;

  void Show(uint32_t y, uint32_t x, uint32_t count) {
    device->PutWideRow(originY + static_cast<int32_t>(y), originX + static_cast<int32_t>(x), count,
                       &pixels[std::size_t{y} * width + x]);
  }
};

// A frame's rows composed onto the canvas at its place, transparent pixels
// left as they were, and shown.
class FrameSink final : public PictureSink {
 public:
  FrameSink(Canvas& canvas, uint16_t left, uint16_t top, const FrameControl& control)
      : canvas_(canvas), left_(left), top_(top), control_(control) {}
  bool Begin(const PictureInfo& /*info*/) override { return true; }
  void PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) override {
    const uint32_t y = uint32_t{top_} + row;
    if (y >= canvas_.height || left_ >= canvas_.width) return;
    const uint32_t shown = std::min<uint32_t>(count, canvas_.width - left_);
    uint8_t* to = &canvas_.pixels[std::size_t{y} * canvas_.width + left_];
    for (uint32_t x = 0; x < shown; ++x)
      if (!control_.transparent || pixels[x] != control_.transparentIndex) to[x] = pixels[x];
    canvas_.Show(y, left_, shown);
  }

 private:
  Canvas& canvas_;
  uint16_t left_, top_;
  const FrameControl& control_;
};

bool SkipSubBlocks(GifInput& input) {
  uint8_t length = 0;
  if (!input.Byte(length)) return false;
  while (length != 0)
    if (!input.Skip(length) || !input.Byte(length)) return false;
  return true;
}

// The palette of a raw 8-bit table of 2^bits entries, 6-bit levels.
void LoadTable(GraphicsDevice& device, const uint8_t* raw, uint32_t entries) {
  DacPalette palette{};
  for (uint32_t i = 0; i < entries && i < palette.size(); ++i)
    palette[i] = DeviceColour{static_cast<uint8_t>(raw[i * 3] >> 2),
                              static_cast<uint8_t>(raw[i * 3 + 1] >> 2),
                              static_cast<uint8_t>(raw[i * 3 + 2] >> 2)};
  device.SetPalette(palette.data(), static_cast<uint16_t>(std::max<uint32_t>(entries, 1) - 1));
}

enum class KeyAction : uint8_t { None, End, Step };

// What the key says while frames play: P pauses until P again (the right
// arrow meanwhile steps), anything else ends the view.
struct Player {
  bool paused = false;

  KeyAction Key() {
    const uint8_t code = platform::ReadKey();
    const uint8_t scan = code == 0 ? platform::ReadKey() : 0;
    if (code == 'p' || code == 'P') {
      paused = !paused;
      return KeyAction::None;
    }
    if (code == 0 && scan == kScanRight && paused) return KeyAction::Step;
    return KeyAction::End;
  }

  // Lets a frame's delay pass, or while paused waits for a step; false when
  // a key ends the view.
  bool Wait(uint32_t delay) {
    const uint32_t hundredths = delay < kShortestDelay ? kDefaultDelay : delay;
    uint32_t frames = std::max<uint32_t>(1, (hundredths * kFramesPerSecond + 50) / 100);
    for (;;) {
      if (paused) {
        const KeyAction action = Key();
        if (action == KeyAction::End) return false;
        if (action == KeyAction::Step) return true;
        continue;
      }
      if (frames == 0) return true;
      WaitForNextRetraceStart();
      --frames;
      while (platform::KeyWaiting()) {
        if (Key() == KeyAction::End) return false;
      }
    }
  }
};

// Whether the file holds a second image: the blocks walked, raster data
// passed over.
bool HasSecondImage(ByteSource& source) {
  GifInput input(source);
  uint8_t header[13] = {};
  if (input.Read(header, sizeof header) < sizeof header) return false;
  if (std::memcmp(header, "GIF89a", 6) != 0) return false;
  if ((header[10] & kColourTableFlag) && !input.Skip(6u << (header[10] & 0x07))) return false;
  int images = 0;
  for (;;) {
    uint8_t introducer = 0;
    if (!input.SkipZeros() || !input.Byte(introducer)) return false;
    if (introducer == kExtensionIntroducer) {
      if (!SkipGifExtension(input)) return false;
      continue;
    }
    if (introducer != kImageIntroducer) return false;
    if (++images == 2) return true;
    uint8_t descriptor[9] = {};
    if (input.Read(descriptor, sizeof descriptor) < sizeof descriptor) return false;
    if ((descriptor[8] & kColourTableFlag) && !input.Skip(6u << (descriptor[8] & 0x07)))
      return false;
    if (!input.Skip(1) || !SkipSubBlocks(input)) return false;
  }
}

}  // namespace

std::optional<ViewResult> PlayGifAnimation(std::string_view fileName, GraphicsDevice& device,
                                           const GifPlacement& placement) {
  DosSource source(WithDefaultExtension(fileName, ".GIF"));
  if (!source.IsOpen() || !HasSecondImage(source)) return std::nullopt;
  Canvas canvas;
  canvas.device = &device;
  std::vector<uint8_t> saved;  // the area a frame of Disposal::Previous covers
  Player player;
  int32_t loopsLeft = 0;  // after this pass; -1: for ever
  bool firstPass = true;
  for (;;) {
    GifInput input(source);
    uint8_t header[13] = {};
    if (input.Read(header, sizeof header) < sizeof header) return std::nullopt;
    if (std::memcmp(header, "GIF89a", 6) != 0) return std::nullopt;
    GifImageInfo info;
    if (firstPass) {
      canvas.width = LittleWord(header + 6);
      canvas.height = LittleWord(header + 8);
      canvas.background = header[11];
      if (!PictureSizeAllowed(canvas.width, canvas.height)) return std::nullopt;
      canvas.pixels.assign(std::size_t{canvas.width} * canvas.height, canvas.background);
    }
    uint32_t globalEntries = 0;
    if (header[10] & kColourTableFlag) {
      globalEntries = 2u << (header[10] & 0x07);
      if (input.Read(info.RawTable.data(), globalEntries * 3) < globalEntries * 3)
        return std::nullopt;
    }
    const auto globalTable = info.RawTable;
    FrameControl control;
    uint32_t frame = 0;
    bool more = true;
    while (more) {
      uint8_t introducer = 0;
      if (!input.SkipZeros() || !input.Byte(introducer)) break;
      if (introducer == kExtensionIntroducer) {
        uint8_t label = 0;
        if (!input.Byte(label)) break;
        if (label == kGraphicControlLabel) {
          uint8_t block[6] = {};
          if (input.Read(block, sizeof block) < sizeof block) break;
          control.delay = LittleWord(block + 2);
          control.disposal = static_cast<Disposal>(block[1] >> 2 & 7);
          control.transparent = (block[1] & 1) != 0;
          control.transparentIndex = block[4];
          continue;
        }
        if (label == kApplicationLabel) {
          uint8_t block[12] = {};
          if (input.Read(block, sizeof block) < sizeof block) break;
          uint8_t length = 0;
          if (!input.Byte(length)) break;
          // NETSCAPE2.0: a sub-block of 3 bytes, 1 and the loop count.
          uint8_t sub[3] = {};
          if (length == 3 && std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0) {
            if (input.Read(sub, 3) < 3) break;
            const uint16_t count = LittleWord(sub + 1);
            if (firstPass && sub[0] == 1) loopsLeft = count == 0 ? -1 : count;
          } else if (!input.Skip(length)) {
            break;
          }
          if (length != 0 && !SkipSubBlocks(input)) break;
          continue;
        }
        // Other extensions: their sub-blocks passed over.
        uint8_t length = 0;
        bool ok = true;
        while (ok && input.Byte(length) && length != 0) ok = input.Skip(length);
        if (!ok) break;
        continue;
      }
      if (introducer != kImageIntroducer) break;  // the trailer, or damage
      uint8_t descriptor[9] = {};
      if (input.Read(descriptor, sizeof descriptor) < sizeof descriptor) break;
      const uint16_t left = LittleWord(descriptor), top = LittleWord(descriptor + 2);
      info.Width = LittleWord(descriptor + 4);
      info.Height = LittleWord(descriptor + 6);
      info.Flags = descriptor[8];
      if (info.Flags & kColourTableFlag) {
        const uint32_t entries = 2u << (info.Flags & 0x07);
        if (input.Read(info.RawTable.data(), entries * 3) < entries * 3) break;
        if (frame > 0 || !firstPass) LoadTable(device, info.RawTable.data(), entries);
      } else if (frame > 0 && globalEntries > 0) {
        LoadTable(device, globalTable.data(), globalEntries);
      }
      uint8_t minCodeSize = 0;
      if (!input.Byte(minCodeSize)) break;
      // The first image of the first pass is on the screen already: it
      // sets where the canvas lies and is composed onto it unseen.
      if (frame == 0 && firstPass) {
        canvas.originX = placement.originX - left;
        canvas.originY = placement.originY - top;
      }
      const uint32_t right = std::min<uint32_t>(uint32_t{left} + info.Width, canvas.width);
      const uint32_t bottom = std::min<uint32_t>(uint32_t{top} + info.Height, canvas.height);
      if (control.disposal == Disposal::Previous && left < right && top < bottom) {
        saved.clear();
        for (uint32_t y = top; y < bottom; ++y) {
          const uint8_t* row = &canvas.pixels[std::size_t{y} * canvas.width + left];
          saved.insert(saved.end(), row, row + (right - left));
        }
      }
      FrameSink sink(canvas, left, top, control);
      (void)DecodeGifRaster(input, minCodeSize, info, sink);
      ++frame;
      if (!player.Wait(control.delay)) return ViewResult::BackToList;
      // The frame's disposal, before the next one draws.
      if (left < right && top < bottom) {
        if (control.disposal == Disposal::Background) {
          const uint8_t fill = control.transparent ? control.transparentIndex : canvas.background;
          for (uint32_t y = top; y < bottom; ++y) {
            std::fill_n(&canvas.pixels[std::size_t{y} * canvas.width + left], right - left, fill);
            canvas.Show(y, left, right - left);
          }
        } else if (control.disposal == Disposal::Previous && !saved.empty()) {
          for (uint32_t y = top; y < bottom; ++y) {
            std::memcpy(&canvas.pixels[std::size_t{y} * canvas.width + left],
                        &saved[std::size_t{y - top} * (right - left)], right - left);
            canvas.Show(y, left, right - left);
          }
        }
      }
      control = FrameControl{};
    }
    firstPass = false;
    if (loopsLeft == 0) return std::nullopt;
    if (loopsLeft > 0) --loopsLeft;
  }
}

}  // namespace zirconia
