// The PNG, JPEG and direct-colour BMP decoders against decoders nobody here
// wrote: files made by netpbm's and libjpeg-turbo's encoders at test time,
// read back by pngtopnm, djpeg and bmptoppm, compared pixel for pixel; and
// damaged or oversized files, which show what decoded or are refused
// before anything is allocated for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "decoder_harness.h"
#include "images/bmp_decoder.h"
#include "images/jpeg_decoder.h"
#include "images/png_decoder.h"

namespace zctest {
namespace {

// The recorded pixel's level of channel c (0 red, 1 green, 2 blue), RGB,
// BGRX (its fourth byte unused) or through the palette (8-bit levels).
int RecordedLevel(const Recording& recording, const RecordedRow& row, int x, int c) {
  if (recording.format == zirconia::PixelFormat::Rgb)
    return row.pixels[static_cast<std::size_t>(x) * 3 + c];
  if (recording.format == zirconia::PixelFormat::Bgrx) {
    return row.pixels[static_cast<std::size_t>(x) * 4 + 2 - c];
  }
  const zirconia::DeviceColour colour = recording.palette[row.pixels[x]];
  return c == 0 ? colour.red : c == 1 ? colour.green : colour.blue;
}

// Rows against the reference: every row once, every pixel the same;
// `alpha`, when given, scales the reference over black first.
void ExpectPixels(const Recording& recording, const Ppm& reference,
                  const std::optional<Ppm>& alpha = std::nullopt) {
  const std::size_t pixelBytes = zirconia::BytesPerPixel(recording.format);
  ASSERT_EQ(recording.width, reference.width);
  ASSERT_EQ(recording.height, reference.height);
  std::vector<int> seen(reference.height, 0);
  for (const RecordedRow& row : recording.rows) {
    ASSERT_GE(row.row, 0);
    ASSERT_LT(row.row, reference.height);
    ASSERT_EQ(row.pixels.size(), static_cast<std::size_t>(reference.width) * pixelBytes);
    seen[row.row] = 1;
    for (int x = 0; x < reference.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int expected = reference.At(x, row.row)[c];
        if (alpha) expected = (expected * alpha->At(x, row.row)[0] + 127) / 255;
        ASSERT_EQ(RecordedLevel(recording, row, x, c), expected)
            << "row " << row.row << " column " << x << " channel " << c;
      }
    }
  }
  EXPECT_EQ(seen, std::vector<int>(reference.height, 1));
}

bool HavePngTools() {
  return HaveTool("pnmtopng") && HaveTool("pngtopnm");
}
bool HaveJpegTools() {
  return HaveTool("cjpeg") && HaveTool("djpeg");
}

class DirectReferenceTest : public DecoderTest {
 protected:
  std::filesystem::path At(const std::string& name) const { return dir() / name; }
};

TEST_F(DirectReferenceTest, PngAgainstPngtopnm) {
  if (!HavePngTools()) GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    const char* label;
    int width, height;
    bool sixteen, grey;
    const char* options;
  };
  // -force keeps pnmtopng from writing a palette file of a few colours.
  const Case cases[] = {
      {"rgb8", 61, 23, false, false, "-force"},
      {"rgb16", 17, 9, true, false, "-force"},
      {"grey8", 33, 5, false, true, "-force"},
      {"grey16", 8, 8, true, true, "-force"},
      {"interlaced", 37, 29, false, false, "-force -interlace"},
      {"grey interlaced", 19, 3, false, true, "-force -interlace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WritePnm(At("source.pnm"), c.width, c.height, c.sixteen, c.grey);
    ASSERT_TRUE(RunTool(std::string("pnmtopng ") + c.options + " " + Quote(At("source.pnm")) +
                        " > " + Quote(At("T.PNG"))));
    ASSERT_TRUE(RunTool("pngtopnm " + Quote(At("T.PNG")) + " > " + Quote(At("ref.pnm"))));
    const std::optional<Ppm> reference = ReadAnyPnm(At("ref.pnm"));
    ASSERT_TRUE(reference);
    for (const bool bgrx : {false, true}) {
      SCOPED_TRACE(bgrx ? "BGRX" : "RGB");
      TheRecordingSink().takesBgrx = bgrx;
      recording() = Recording{};
      EXPECT_EQ(zirconia::DecodePngFile("T.PNG", TheRecordingSink()), zirconia::PngStatus::Ok);
      EXPECT_EQ(recording().format,
                bgrx ? zirconia::PixelFormat::Bgrx : zirconia::PixelFormat::Rgb);
      ExpectPixels(recording(), *reference);
    }
  }
}

TEST_F(DirectReferenceTest, PngAlphaComposedOnBlack) {
  if (!HavePngTools()) GTEST_SKIP() << "netpbm is not installed";
  WritePnm(At("source.pnm"), 40, 12, false, false);
  WritePnm(At("alpha.pgm"), 40, 12, false, true);
  ASSERT_TRUE(RunTool("pnmtopng -force -alpha " + Quote(At("alpha.pgm")) + " " +
                      Quote(At("source.pnm")) + " > " + Quote(At("T.PNG"))));
  ASSERT_TRUE(RunTool("pngtopnm " + Quote(At("T.PNG")) + " > " + Quote(At("ref.pnm"))));
  ASSERT_TRUE(RunTool("pngtopnm -alpha " + Quote(At("T.PNG")) + " > " + Quote(At("a.pnm"))));
  const std::optional<Ppm> reference = ReadAnyPnm(At("ref.pnm"));
  const std::optional<Ppm> alpha = ReadAnyPnm(At("a.pnm"));
  ASSERT_TRUE(reference && alpha);
  for (const bool bgrx : {false, true}) {
    SCOPED_TRACE(bgrx ? "BGRX" : "RGB");
    TheRecordingSink().takesBgrx = bgrx;
    recording() = Recording{};
    EXPECT_EQ(zirconia::DecodePngFile("T.PNG", TheRecordingSink()), zirconia::PngStatus::Ok);
    ExpectPixels(recording(), *reference, alpha);
  }
}

TEST_F(DirectReferenceTest, PalettePngStaysAPalettePicture) {
  if (!HavePngTools()) GTEST_SKIP() << "netpbm is not installed";
  // 4 colours: pnmtopng writes a palette of 2 bits a pixel.
  std::string ppm = "P6\n13 5\n255\n";
  const uint8_t colours[4][3] = {{0, 0, 0}, {250, 10, 3}, {7, 200, 90}, {1, 2, 255}};
  for (int i = 0; i < 13 * 5; ++i)
    for (int c = 0; c < 3; ++c) ppm += static_cast<char>(colours[(i * 7 / 3) % 4][c]);
  WriteFile(At("source.ppm"), ppm);
  ASSERT_TRUE(RunTool("pnmtopng " + Quote(At("source.ppm")) + " > " + Quote(At("T.PNG"))));
  ASSERT_TRUE(RunTool("pngtopnm " + Quote(At("T.PNG")) + " > " + Quote(At("ref.pnm"))));
  const std::optional<Ppm> reference = ReadAnyPnm(At("ref.pnm"));
  ASSERT_TRUE(reference);
  EXPECT_EQ(zirconia::DecodePngFile("T.PNG", TheRecordingSink()), zirconia::PngStatus::Ok);
  ASSERT_EQ(recording().format, zirconia::PixelFormat::Indexed);
  ASSERT_EQ(recording().rows.size(), 5u);
  for (const RecordedRow& row : recording().rows) {
    ASSERT_EQ(row.pixels.size(), 13u);
    for (int x = 0; x < 13; ++x) {
      const zirconia::DeviceColour colour = recording().palette[row.pixels[x]];
      const uint8_t* expected = reference->At(x, row.row);
      EXPECT_EQ(colour, (zirconia::DeviceColour{expected[0], expected[1], expected[2]}))
          << "row " << row.row << " column " << x;
    }
  }
}

TEST_F(DirectReferenceTest, JpegAgainstDjpeg) {
  if (!HaveJpegTools()) GTEST_SKIP() << "libjpeg-turbo-progs is not installed";
  struct Case {
    const char* label;
    int width, height;
    bool grey;
    const char* options;
  };
  const Case cases[] = {
      {"baseline 4:2:0", 67, 45, false, "-quality 80"},
      {"baseline 4:4:4", 16, 16, false, "-quality 95 -sample 1x1"},
      {"progressive", 90, 33, false, "-progressive"},
      {"grey", 31, 17, true, "-grayscale"},
      {"restart markers", 64, 40, false, "-restart 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WritePnm(At("source.pnm"), c.width, c.height, false, c.grey);
    ASSERT_TRUE(RunTool(std::string("cjpeg ") + c.options + " " + Quote(At("source.pnm")) + " > " +
                        Quote(At("T.JPG"))));
    ASSERT_TRUE(RunTool("djpeg -rgb " + Quote(At("T.JPG")) + " > " + Quote(At("ref.ppm"))));
    const std::optional<Ppm> reference = ReadAnyPnm(At("ref.ppm"));
    ASSERT_TRUE(reference);
    for (const bool bgrx : {false, true}) {
      SCOPED_TRACE(bgrx ? "BGRX" : "RGB");
      TheRecordingSink().takesBgrx = bgrx;
      recording() = Recording{};
      EXPECT_EQ(zirconia::DecodeJpegFile("T.JPG", TheRecordingSink()), zirconia::JpegStatus::Ok);
      EXPECT_EQ(recording().format,
                bgrx ? zirconia::PixelFormat::Bgrx : zirconia::PixelFormat::Rgb);
      ExpectPixels(recording(), *reference);
    }
  }
}

// A JPEG cut short is finished as djpeg finishes it and a PNG cut short
// keeps the rows before the cut; both say they are damaged.
TEST_F(DirectReferenceTest, FilesCutShortShowWhatDecoded) {
  if (!HaveJpegTools() || !HavePngTools()) GTEST_SKIP() << "the reference tools are missing";
  WritePnm(At("source.pnm"), 120, 80, false, false);
  ASSERT_TRUE(RunTool("cjpeg " + Quote(At("source.pnm")) + " > " + Quote(At("whole.jpg"))));
  const std::string jpeg = ReadFile(At("whole.jpg"));
  WriteFile(At("T.JPG"), jpeg.substr(0, jpeg.size() / 2));
  // djpeg warns of the early end in its exit status.
  (void)RunTool("djpeg -rgb " + Quote(At("T.JPG")) + " > " + Quote(At("ref.ppm")));
  const std::optional<Ppm> reference = ReadAnyPnm(At("ref.ppm"));
  ASSERT_TRUE(reference);
  EXPECT_EQ(zirconia::DecodeJpegFile("T.JPG", TheRecordingSink()), zirconia::JpegStatus::Damaged);
  ExpectPixels(recording(), *reference);

  ASSERT_TRUE(RunTool("pnmtopng -force -compression 0 " + Quote(At("source.pnm")) + " > " +
                      Quote(At("whole.png"))));
  const std::string png = ReadFile(At("whole.png"));
  WriteFile(At("T.PNG"), png.substr(0, png.size() / 2));
  recording() = Recording{};
  EXPECT_EQ(zirconia::DecodePngFile("T.PNG", TheRecordingSink()), zirconia::PngStatus::Damaged);
  EXPECT_EQ(recording().beginCalls, 1);
  EXPECT_GT(recording().rows.size(), 20u);
  EXPECT_LT(recording().rows.size(), 60u);
}

TEST_F(DirectReferenceTest, CorruptDataEndsTheDecodeSafely) {
  if (!HaveJpegTools() || !HavePngTools()) GTEST_SKIP() << "the reference tools are missing";
  WritePnm(At("source.pnm"), 64, 64, false, false);
  ASSERT_TRUE(
      RunTool("cjpeg -progressive " + Quote(At("source.pnm")) + " > " + Quote(At("whole.jpg"))));
  ASSERT_TRUE(RunTool("pnmtopng " + Quote(At("source.pnm")) + " > " + Quote(At("whole.png"))));
  for (const char* name : {"whole.jpg", "whole.png"}) {
    const std::string whole = ReadFile(At(name));
    // Runs of garbage over the data at several places.
    for (std::size_t at = 100; at + 64 < whole.size(); at += whole.size() / 5) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(at));
      std::string bytes = whole;
      for (std::size_t i = 0; i < 64; ++i) bytes[at + i] = static_cast<char>(i * 37 + 0xA5);
      zirconia::MemorySource source(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      recording() = Recording{};
      if (name[6] == 'j') {
        (void)zirconia::DecodeJpeg(source, TheRecordingSink());
      } else {
        EXPECT_NE(zirconia::DecodePng(source, TheRecordingSink()), zirconia::PngStatus::Ok);
      }
      for (const RecordedRow& row : recording().rows) EXPECT_LT(row.row, 64);
    }
  }
}

TEST_F(DirectReferenceTest, BmpOf24And32BitsAgainstBmptoppm) {
  if (!HaveTool("ppmtobmp") || !HaveTool("bmptoppm")) GTEST_SKIP() << "netpbm is not installed";
  WritePnm(At("source.pnm"), 37, 11, false, false);
  ASSERT_TRUE(RunTool("ppmtobmp -bpp 24 " + Quote(At("source.pnm")) + " > " + Quote(At("T.BMP"))));
  ASSERT_TRUE(RunTool("bmptoppm " + Quote(At("T.BMP")) + " > " + Quote(At("ref.ppm"))));
  const std::optional<Ppm> reference = ReadAnyPnm(At("ref.ppm"));
  ASSERT_TRUE(reference);
  EXPECT_EQ(zirconia::DecodeBmpFile("T.BMP", TheRecordingSink()), zirconia::BmpStatus::Ok);
  ExpectPixels(recording(), *reference);

  // The same pixels as a top-down 32-bit file with a V3 header and its bit
  // fields: blue, green, red, then a byte the decoder leaves out.
  const int width = reference->width, height = reference->height;
  std::string bmp = "BM" + Le32(0) + Le32(0) + Le32(14 + 40 + 12) + Le32(40) + Le32(width) +
                    Le32(static_cast<uint32_t>(-height)) + Le16(1) + Le16(32) + Le32(3) + Le32(0) +
                    Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0x00FF0000) + Le32(0x0000FF00) +
                    Le32(0x000000FF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = reference->At(x, y);
      bmp += std::string{static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]),
                         '\x5A'};
    }
  }
  WriteFile(At("T.BMP"), bmp);
  recording() = Recording{};
  EXPECT_EQ(zirconia::DecodeBmpFile("T.BMP", TheRecordingSink()), zirconia::BmpStatus::Ok);
  ExpectPixels(recording(), *reference);
}

TEST_F(DirectReferenceTest, SharedRgbBitmap) {
  const std::filesystem::path shared = SharedDir();
  if (shared.empty()) GTEST_SKIP() << "no shared test data beside the project";
  if (!HaveTool("bmptoppm")) GTEST_SKIP() << "netpbm is not installed";
  std::filesystem::copy_file(shared / "testdata/images/bmp/g-rgb24.bmp", At("T.BMP"));
  ASSERT_TRUE(RunTool("bmptoppm " + Quote(At("T.BMP")) + " > " + Quote(At("ref.ppm"))));
  const std::optional<Ppm> reference = ReadAnyPnm(At("ref.ppm"));
  ASSERT_TRUE(reference);
  EXPECT_EQ(zirconia::DecodeBmpFile("T.BMP", TheRecordingSink()), zirconia::BmpStatus::Ok);
  ExpectPixels(recording(), *reference);
}

// Headers that promise 65535x65535 pixels, with nothing after them: refused
// before the sink hears of them.
TEST_F(DirectReferenceTest, HugePicturesAreRefusedBeforeAllocating) {
  // PNG: signature and an IHDR of 65535x65535, 8-bit RGB, with its CRC.
  PutFile("T.PNG", HugePngHeader());
  EXPECT_EQ(zirconia::DecodePngFile("T.PNG", TheRecordingSink()), zirconia::PngStatus::TooLarge);

  // JPEG: SOI, a baseline SOF0 of 65500x65500 (the format's largest) of
  // one component, and the start of its scan.
  const std::string jpeg =
      std::string("\xFF\xD8\xFF\xC0\x00\x0B\x08\xFF\xDC\xFF\xDC\x01\x01\x11\x00", 15) +
      std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10) + std::string("\xFF\xD9", 2);
  PutFile("T.JPG", jpeg);
  EXPECT_EQ(zirconia::DecodeJpegFile("T.JPG", TheRecordingSink()), zirconia::JpegStatus::TooLarge);

  const std::string bmp = "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(65535) +
                          Le32(65535) + Le16(1) + Le16(24) + Le32(0) + std::string(20, '\0');
  PutFile("T.BMP", bmp);
  EXPECT_EQ(zirconia::DecodeBmpFile("T.BMP", TheRecordingSink()), zirconia::BmpStatus::TooLarge);
  EXPECT_EQ(recording().beginCalls, 0);
}

}  // namespace
}  // namespace zctest
