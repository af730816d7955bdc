// The three picture views on an emulated PC: the mode each chooses and where
// it puts the picture, the keys typed while decoding thrown away, any key
// (extended ones too) ending the view with nothing left for the selector,
// and the text mode and fade palette given back.
#include <gtest/gtest.h>

#include "decoder_harness.h"
#include "frontend/display_state.h"
#include "graphics/display_modes.h"
#include "images/image_views.h"
#include "support/machine_test.h"
#include "textscreen/fade.h"

namespace zctest {
namespace {

using platform::HostKey;

// A picture whose pixel (x, y) has colour 1 + (x / 8 + y / 8) mod 7, and a
// palette of pure colours, so that a screen pixel tells which picture pixel
// it shows.
uint8_t PictureColour(int x, int y) {
  return static_cast<uint8_t>(1 + (x / 8 + y / 8) % 7);
}
// Colour n (1-7) has red, green, blue full or off by its bits.
bool Channel(int colour, int bit) {
  return (colour >> bit) & 1;
}

std::string BmpOf(int width, int height) {
  const int rowBytes = (width + 3) / 4 * 4;
  std::string bytes = "BM" + Le32(0) + Le32(0) + Le32(1078) + Le32(40) + Le32(width) +
                      Le32(height) + Le16(1) + Le16(8) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
                      Le32(256) + Le32(0);
  for (int i = 0; i < 256; ++i) {
    bytes += static_cast<char>(Channel(i, 2) && i < 8 ? 0xFF : 0);  // blue
    bytes += static_cast<char>(Channel(i, 1) && i < 8 ? 0xFF : 0);  // green
    bytes += static_cast<char>(Channel(i, 0) && i < 8 ? 0xFF : 0);  // red
    bytes += '\x00';
  }
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < rowBytes; ++x)
      bytes += static_cast<char>(x < width ? PictureColour(x, y) : 0);
  }
  return bytes;
}

std::string PcxOf(int width, int height) {
  std::string bytes =
      std::string("\x0A\x05\x01\x08", 4) + Le16(0) + Le16(0) + Le16(width - 1) + Le16(height - 1);
  bytes.resize(65, '\0');
  bytes += '\x01';
  bytes += Le16(static_cast<uint16_t>(width));
  bytes.resize(128, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bytes += '\xC1';  // every pixel as a run of one
      bytes += static_cast<char>(PictureColour(x, y));
    }
  }
  bytes += '\x0C';
  for (int i = 0; i < 256; ++i) {
    for (int bit = 0; bit < 3; ++bit)
      bytes += static_cast<char>(Channel(i, bit) && i < 8 ? 0xFF : 0);
  }
  return bytes;
}

// A GIF of literal codes only, written here so that a test picture of any
// size is quick to make.
std::string GifOf(int width, int height) {
  std::string bytes = "GIF89a" + Le16(static_cast<uint16_t>(width)) +
                      Le16(static_cast<uint16_t>(height)) +
                      std::string("\x82\x00\x00", 3);  // 8 entries
  for (int i = 0; i < 8; ++i) {
    for (int bit = 0; bit < 3; ++bit) bytes += static_cast<char>(Channel(i, bit) ? 0xFF : 0);
  }
  bytes += std::string("\x2C", 1) + Le16(0) + Le16(0) + Le16(static_cast<uint16_t>(width)) +
           Le16(static_cast<uint16_t>(height)) + '\x00' + '\x03';
  // Minimum code size 3: clear 8, end 9, 4-bit codes from the start. A clear
  // every 6 codes keeps NextCode below 16, so every code is 4 bits.
  std::string data;
  uint32_t bits = 0;
  int count = 0, sinceClear = 0;
  auto put = [&](int code) {
    bits |= static_cast<uint32_t>(code) << count;
    count += 4;
    while (count >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (sinceClear == 0) put(8);
      put(PictureColour(x, y));
      sinceClear = (sinceClear + 1) % 6;
    }
  }
  put(9);
  if (count > 0) data += static_cast<char>(bits & 0xFF);
  for (std::size_t pos = 0; pos < data.size(); pos += 255) {
    std::string part = data.substr(pos, 255);
    bytes += static_cast<char>(part.size());
    bytes += part;
  }
  return bytes + std::string("\x00\x3B", 2);
}

enum class Format { Gif, Pcx, Bmp };

class ViewTest : public MachineInDirectoryTest {
 protected:
  zirconia::ViewSession session_;
  ViewTest() {
    platform::KeyWaiting();  // the run time's console starts, as at program start
  }

  void View(Format format, int width, int height) {
    switch (format) {
      case Format::Gif:
        WriteFile(directory / "PIC.GIF", GifOf(width, height));
        zirconia::ViewGifFile("PIC.GIF", session_);
        break;
      case Format::Pcx:
        WriteFile(directory / "PIC.PCX", PcxOf(width, height));
        zirconia::ViewPcxFile("PIC.PCX", session_);
        break;
      case Format::Bmp:
        WriteFile(directory / "PIC.BMP", BmpOf(width, height));
        zirconia::ViewBmpFile("PIC.BMP", session_);
        break;
    }
  }
};

struct ModeCase {
  const char* shows;
  Format format;
  int width, height;
  std::vector<int> available;  // DisplayModes 3-7 that the probe found
  int screenWidth, screenHeight;
  int originX, originY;
};

TEST_F(ViewTest, ModeChoiceAndCentring) {
  const std::vector<int> all = {3, 4, 5, 6, 7};
  const ModeCase cases[] = {
      {"320x200 GIF fills mode 13h", Format::Gif, 320, 200, all, 320, 200, 0, 0},
      {"321x200 GIF needs 640x400", Format::Gif, 321, 200, all, 640, 400, 160, 100},
      {"321x200 BMP is 324 wide", Format::Bmp, 321, 200, all, 640, 400, 158, 100},
      {"640x480 GIF with only 640x400 available", Format::Gif, 640, 480, {3}, 640, 400, 0, -40},
      {"1600x1200 GIF takes the largest mode", Format::Gif, 1600, 1200, all, 1280, 1024, -160, -88},
      {"1600x1200 BMP takes the largest mode", Format::Bmp, 1600, 1200, all, 1280, 1024, -160, -88},
      {"1600x1200 GIF without VESA modes", Format::Gif, 1600, 1200, {}, 320, 200, -640, -500},
      {"1600x1200 PCX takes 1024x768", Format::Pcx, 1600, 1200, {}, 1024, 768, -288, -216},
      {"1280x1024 PCX takes 1024x768", Format::Pcx, 1280, 1024, all, 1024, 768, -128, -128},
      {"321x200 PCX ignores availability", Format::Pcx, 321, 200, {}, 640, 400, 160, 100},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.shows);
    for (int mode = 3; mode <= 7; ++mode) zirconia::ModeAvailable()[mode] = false;
    for (int mode : c.available) zirconia::ModeAvailable()[mode] = true;
    frontend::RgbPicture screen;
    host_.onInputWait = [&] { frontend::RenderDisplay(machine_, 0, screen); };
    host_.QueueKey(HostKey::Space);
    View(c.format, c.width, c.height);
    ASSERT_EQ(screen.width, c.screenWidth);
    ASSERT_EQ(screen.height, c.screenHeight);
    // Sample a grid of screen pixels: inside the picture each shows its
    // picture pixel's colour, outside it colour 0 (black).
    const int pictureWidth = c.format == Format::Bmp ? (c.width + 3) / 4 * 4 : c.width;
    for (int sy = 0; sy < screen.height; sy += 7) {
      for (int sx = 0; sx < screen.width; sx += 5) {
        const int px = sx - c.originX, py = sy - c.originY;
        int colour = 0;
        if (px >= 0 && py >= 0 && px < pictureWidth && py < c.height) {
          colour = px < c.width ? PictureColour(px, py) : 0;
        }
        const uint8_t* rgb = &screen.rgb[(static_cast<std::size_t>(sy) * screen.width + sx) * 3];
        for (int bit = 0; bit < 3; ++bit) {
          ASSERT_EQ(rgb[bit] > 128, Channel(colour, bit)) << "screen " << sx << "," << sy;
        }
      }
    }
    EXPECT_TRUE(frontend::ReadTextScreen(machine_).text) << "the text mode is back";
  }
}

TEST_F(ViewTest, KeysTypedWhileDecodingDoNotEndTheView) {
  // Keys waiting before the picture is shown, an extended one among them.
  Press(machine_, HostKey::A);
  Press(machine_, HostKey::Right);
  Press(machine_, HostKey::Enter);
  host_.QueueKey(HostKey::F5);  // the key that ends the view: extended
  View(Format::Gif, 320, 200);
  EXPECT_EQ(host_.inputWaits, 1) << "the view waited for one key after the picture";
  EXPECT_FALSE(platform::KeyWaiting()) << "no scan code left for the selector";
}

TEST_F(ViewTest, FadePaletteComesBackAfterThePicture) {
  zirconia::FadePalette()[7] = zirconia::DeviceColour{11, 22, 33};
  host_.QueueKey(HostKey::Space);
  View(Format::Bmp, 100, 50);
  EXPECT_EQ(zirconia::FadePalette()[7].green, 22);
  EXPECT_EQ(zirconia::FadePalette()[7].blue, 33);
}

TEST_F(ViewTest, RefusedFileLeavesTheTextScreenAndStillWaitsForAKey) {
  WriteFile(directory / "BAD.GIF", "not a picture");
  bool textDuringWait = false;
  host_.onInputWait = [&] { textDuringWait = frontend::ReadTextScreen(machine_).text; };
  host_.QueueKey(HostKey::Space);
  host_.QueueKey(HostKey::Space);
  zirconia::ViewGifFile("BAD.GIF", session_);
  EXPECT_TRUE(textDuringWait);
  EXPECT_EQ(host_.inputWaits, 1);
  zirconia::ViewPcxFile("MISSING.PCX", session_);
  EXPECT_EQ(host_.inputWaits, 2);
}

}  // namespace
}  // namespace zctest
