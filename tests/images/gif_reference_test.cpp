// Our GIF rows and palettes against giflib's decoder, on files made by
// giflib's encoder, by netpbm and by ImageMagick at test time, and on the
// shared pictures made by others.
#include <gtest/gtest.h>

#include <filesystem>

#include "decoder_harness.h"
#include "images/gif_decoder.h"

#if ZC_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace zctest {
namespace {

#if ZC_HAVE_GIFLIB

// The first image as giflib decodes it, rows in picture order.
struct GiflibImage {
  int width = 0, height = 0;
  bool interlaced = false;
  std::vector<uint8_t> pixels;
  std::vector<GifColorType> colours;
};

std::optional<GiflibImage> DecodeWithGiflib(const std::filesystem::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return std::nullopt;
  std::optional<GiflibImage> result;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    GiflibImage out;
    out.width = image.ImageDesc.Width;
    out.height = image.ImageDesc.Height;
    out.interlaced = image.ImageDesc.Interlace;
    out.pixels.assign(image.RasterBits, image.RasterBits + out.width * out.height);
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map != nullptr) out.colours.assign(map->Colors, map->Colors + map->ColorCount);
    result = out;
  }
  DGifCloseFile(gif, &error);
  return result;
}

// Writes a GIF with giflib's encoder: `bits` bits a pixel, the colour table
// global or local, interlaced or not, GIF87a or GIF89a.
bool EncodeWithGiflib(const std::filesystem::path& path, int width, int height, int bits,
                      bool localTable, bool interlaced, bool gif89) {
  const int colours = 1 << bits;
  std::vector<GifColorType> entries(colours);
  for (int i = 0; i < colours; ++i) {
    entries[i] = GifColorType{static_cast<GifByteType>(i * 255 / (colours - 1)),
                              static_cast<GifByteType>((i * 97 + 31) & 0xFF),
                              static_cast<GifByteType>((i * 53 + 200) & 0xFF)};
  }
  ColorMapObject* map = GifMakeMapObject(colours, entries.data());
  // A global table of another palette, which the local one must replace.
  std::vector<GifColorType> other(colours, GifColorType{9, 99, 199});
  ColorMapObject* otherMap = GifMakeMapObject(colours, other.data());
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  bool ok = gif != nullptr;
  if (ok) {
    EGifSetGifVersion(gif, gif89);
    ok = EGifPutScreenDesc(gif, width, height, bits, 0, localTable ? otherMap : map) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, width, height, interlaced, localTable ? map : nullptr) ==
             GIF_OK;
    std::vector<int> order;
    if (interlaced) {
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
      }
    } else {
      for (int y = 0; y < height; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(width);
    for (int y : order) {
      for (int x = 0; x < width; ++x) {
        line[x] = static_cast<GifPixelType>((x * 7 + y * 13 + (x / 5) * (y / 3)) % colours);
      }
      ok = ok && EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  }
  GifFreeMapObject(map);
  GifFreeMapObject(otherMap);
  return ok;
}

class GifReferenceTest : public DecoderTest {
 protected:
  GifReferenceTest() {}

  // Copies `source` into the DOS directory, decodes it with both decoders
  // and compares the image size, every row and the colour table.
  void ExpectSameAsGiflib(const std::filesystem::path& source) {
    SCOPED_TRACE(source.filename().string());
    std::filesystem::copy_file(source, dir() / "T.GIF",
                               std::filesystem::copy_options::overwrite_existing);
    std::optional<GiflibImage> reference = DecodeWithGiflib(source);
    ASSERT_TRUE(reference) << "giflib could not decode it";
    recording() = Recording{};
    EXPECT_EQ(zirconia::DecodeGifFile("T.GIF", TheRecordingSink(), TheGifPalette()),
              zirconia::GifStatus::EndCodeReached);
    ASSERT_EQ(recording().beginCalls, 1);
    ASSERT_EQ(recording().width, reference->width);
    ASSERT_EQ(recording().height, reference->height);
    std::vector<int> seen(reference->height, 0);
    for (const RecordedRow& row : recording().rows) {
      ASSERT_GE(row.row, 0);
      ASSERT_LT(row.row, reference->height);
      ++seen[row.row];
      const uint8_t* expected =
          &reference->pixels[static_cast<std::size_t>(row.row) * reference->width];
      ASSERT_EQ(row.pixels, std::vector<uint8_t>(expected, expected + reference->width))
          << "row " << row.row;
    }
    EXPECT_EQ(seen, std::vector<int>(reference->height, 1));
    for (std::size_t i = 0; i < reference->colours.size(); ++i) {
      ASSERT_EQ(recording().palette[i].red, reference->colours[i].Red >> 2) << i;
      ASSERT_EQ(recording().palette[i].green, reference->colours[i].Green >> 2) << i;
      ASSERT_EQ(recording().palette[i].blue, reference->colours[i].Blue >> 2) << i;
    }
  }
};

TEST_F(GifReferenceTest, FilesFromGiflibsEncoder) {
  struct Case {
    int width, height, bits;
    bool local, interlaced, gif89;
  };
  const Case cases[] = {
      {101, 37, 1, false, false, false},  // 2 colours, GIF87a
      {64, 10, 2, true, true, true},      // interlaced, local table
      {33, 3, 3, false, true, true},      // interlaced, height 3
      {200, 120, 4, true, false, false},
      {161, 77, 5, false, false, true},
      {97, 45, 7, true, true, false},
      {300, 200, 8, false, true, true},  // enough codes for the encoder's clear codes
      {640, 480, 8, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " bits " << c.bits);
    const std::filesystem::path file = dir() / "source.gif";
    ASSERT_TRUE(EncodeWithGiflib(file, c.width, c.height, c.bits, c.local, c.interlaced, c.gif89));
    ExpectSameAsGiflib(file);
  }
}

TEST_F(GifReferenceTest, FilesFromNetpbmAndImageMagick) {
  if (!HaveTool("ppmtogif")) GTEST_SKIP() << "netpbm's ppmtogif is not installed";
  const std::filesystem::path ppm = dir() / "source.ppm";
  WritePpm(ppm, SyntheticPicture(123, 71, 200));
  for (const char* options : {"", "-interlace"}) {
    SCOPED_TRACE(options);
    const std::filesystem::path gif = dir() / "netpbm.gif";
    ASSERT_TRUE(
        RunTool("ppmtogif " + std::string(options) + " " + Quote(ppm) + " > " + Quote(gif)));
    ExpectSameAsGiflib(gif);
  }
  // ImageMagick, when it is there: a GIF87a file of 16 colours.
  const std::filesystem::path magick = "/usr/bin/convert";
  if (std::filesystem::exists(magick)) {
    WritePpm(ppm, SyntheticPicture(50, 41, 16));
    const std::filesystem::path gif = dir() / "magick.gif";
    ASSERT_TRUE(RunTool(Quote(magick) + " " + Quote(ppm) + " GIF87:" + Quote(gif)));
    ASSERT_EQ(ReadFile(gif).substr(0, 6), "GIF87a");
    ExpectSameAsGiflib(gif);
    // A photo-like picture, a smooth one whose strings run long and across
    // row ends, one colour only, whose strings span whole rows, and a photo
    // larger than the decoder's history, which it compacts as it goes.
    for (const char* picture :
         {"-size 400x300 plasma:fractal -colors 256", "-size 1000x700 plasma:fractal -colors 256",
          "-size 1280x40 gradient:red-blue -colors 134 +dither", "-size 90x700 xc:red",
          "-size 333x211 plasma:fractal -colors 256 -interlace GIF"}) {
      SCOPED_TRACE(picture);
      ASSERT_TRUE(RunTool(Quote(magick) + " " + picture + " " + Quote(gif)));
      ExpectSameAsGiflib(gif);
    }
  }
}

TEST_F(GifReferenceTest, SharedPictures) {
  const std::filesystem::path shared = SharedDir();
  if (shared.empty()) GTEST_SKIP() << "no shared test data beside the project";
  const std::filesystem::path folder = shared / "testdata/images/gif";
  // Photographs, 2- to 256-colour pictures, an interlaced one, animations
  // (only the first frame), comments before and after the image.
  for (const char* name : {"hopper.gif", "chi.gif", "iss634.gif", "test.colors.gif",
                           "text_mono.gif", "transparent.gif", "multiple_comments.gif",
                           "comment_after_only_frame.gif", "background_outside_palette.gif"}) {
    ExpectSameAsGiflib(folder / name);
  }
}

#endif  // ZC_HAVE_GIFLIB

// Pictures that are damaged or odd: whatever they say, the decoder stays in
// its buffers, hands no row above the picture, and ends.
TEST(GifOddSharedPictures, DecodeSafely) {
  const std::filesystem::path shared = SharedDir();
  if (shared.empty()) GTEST_SKIP() << "no shared test data beside the project";
  TempDir dir;
  platform::MachineConfig config;
  config.startDirectory = dir.path().string();
  platform::Machine machine(config);
  platform::MachineBinding binding(machine);
  struct Case {
    const char* name;
    zirconia::GifStatus status;
  };
  const Case cases[] = {
      // Width 0 and 65535, each with a minimum code size byte of 0x8F.
      {"zero_width.gif", zirconia::GifStatus::BadCodeSize},
      {"no_palette.gif", zirconia::GifStatus::EndCodeReached},
      {"decompression_bomb.gif", zirconia::GifStatus::BadCodeSize},
      {"decompression_bomb_extents.gif", zirconia::GifStatus::EndCodeReached},
      {"hopper_zero_comment_subblocks.gif", zirconia::GifStatus::EndCodeReached},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(shared / "testdata/images/gif" / c.name, dir / "T.GIF",
                               std::filesystem::copy_options::overwrite_existing);
    CurrentRecording() = Recording{};
    EXPECT_EQ(zirconia::DecodeGifFile("T.GIF", TheRecordingSink(), TheGifPalette()), c.status);
    for (const RecordedRow& row : CurrentRecording().rows) EXPECT_GE(row.row, 0);
  }
}

}  // namespace
}  // namespace zctest
