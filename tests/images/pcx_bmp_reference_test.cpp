// Our PCX and BMP rows and palettes against netpbm's decoders, on files
// made by netpbm's encoders at test time and on the shared pictures made
// by others.
#include <gtest/gtest.h>

#include <filesystem>

#include "decoder_harness.h"
#include "images/bmp_decoder.h"
#include "images/pcx_decoder.h"

namespace zctest {
namespace {

void CopyIn(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// The recording against a reference picture. `shift` is 2 when the palette
// holds 6-bit levels; rows must cover the picture once each, and only the
// first reference-width pixels of a row are compared.
void ExpectPicture(const Recording& recording, const Ppm& reference, int shift) {
  std::vector<int> seen(reference.height, 0);
  for (const RecordedRow& row : recording.rows) {
    ASSERT_GE(row.row, 0);
    ASSERT_LT(row.row, reference.height);
    ASSERT_GE(row.pixels.size(), static_cast<std::size_t>(reference.width));
    ++seen[row.row];
    for (int x = 0; x < reference.width; ++x) {
      const zirconia::DeviceColour& colour = recording.palette[row.pixels[x]];
      const uint8_t* expected = reference.At(x, row.row);
      ASSERT_EQ(colour.red, expected[0] >> shift) << "row " << row.row << " column " << x;
      ASSERT_EQ(colour.green, expected[1] >> shift) << "row " << row.row << " column " << x;
      ASSERT_EQ(colour.blue, expected[2] >> shift) << "row " << row.row << " column " << x;
    }
  }
  EXPECT_EQ(seen, std::vector<int>(reference.height, 1));
}

class PcxReferenceTest : public DecoderTest {
 protected:
  PcxReferenceTest() {}

  // Decodes T.PCX and compares it with pcxtoppm's reading of the same file.
  void ExpectSameAsNetpbm() {
    const std::filesystem::path ref = dir() / "ref.ppm";
    ASSERT_TRUE(RunTool("pcxtoppm " + Quote(dir() / "T.PCX") + " > " + Quote(ref)));
    std::optional<Ppm> reference = ReadPpm(ref);
    ASSERT_TRUE(reference);
    recording() = Recording{};
    EXPECT_EQ(zirconia::DecodePcxFile("T.PCX", TheRecordingSink()), zirconia::PcxStatus::Ok);
    EXPECT_EQ(recording().width, reference->width);
    EXPECT_EQ(recording().height, reference->height);
    for (const RecordedRow& row : recording().rows) {
      ASSERT_EQ(row.pixels.size(), static_cast<std::size_t>(reference->width));
    }
    ExpectPicture(recording(), *reference, 0);
  }
};

TEST_F(PcxReferenceTest, FilesFromNetpbm) {
  if (!HaveTool("ppmtopcx") || !HaveTool("pcxtoppm")) GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    int width, height, colours;
  };
  for (const Case& c : {Case{101, 37, 200}, Case{320, 200, 256}, Case{1, 1, 1}, Case{640, 3, 9}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const std::filesystem::path source = dir() / "source.ppm";
    WritePpm(source, SyntheticPicture(c.width, c.height, c.colours));
    ASSERT_TRUE(RunTool("ppmtopcx -8bit " + Quote(source) + " > " + Quote(dir() / "T.PCX")));
    ExpectSameAsNetpbm();
  }
}

TEST_F(PcxReferenceTest, SharedPictures) {
  const std::filesystem::path shared = SharedDir();
  if (shared.empty()) GTEST_SKIP() << "no shared test data beside the project";
  if (!HaveTool("pcxtoppm")) GTEST_SKIP() << "netpbm is not installed";
  const std::filesystem::path folder = shared / "testdata/images/pcx";
  {
    SCOPED_TRACE("an odd number of bytes per line");
    CopyIn(folder / "odd_stride.pcx", dir() / "T.PCX");
    ExpectSameAsNetpbm();
  }
  // A missing palette marker, 1 bit a pixel, 4 planes of 1 bit, a fuzzer's
  // find of version 0: all refused before anything is drawn.
  for (const char* name :
       {"01r_00.pcx", "pil184.pcx", "p_4_planes.pcx", "ossfuzz-4836216264589312.pcx"}) {
    SCOPED_TRACE(name);
    CopyIn(folder / name, dir() / "T.PCX");
    recording() = Recording{};
    EXPECT_NE(zirconia::DecodePcxFile("T.PCX", TheRecordingSink()), zirconia::PcxStatus::Ok);
    EXPECT_EQ(recording().beginCalls, 0);
  }
}

class BmpReferenceTest : public DecoderTest {
 protected:
  BmpReferenceTest() {}

  // Decodes T.BMP and compares it with bmptoppm's reading of the same file.
  void ExpectSameAsNetpbm() {
    const std::filesystem::path ref = dir() / "ref.ppm";
    ASSERT_TRUE(RunTool("bmptoppm " + Quote(dir() / "T.BMP") + " > " + Quote(ref)));
    std::optional<Ppm> reference = ReadPpm(ref);
    ASSERT_TRUE(reference);
    recording() = Recording{};
    EXPECT_EQ(zirconia::DecodeBmpFile("T.BMP", TheRecordingSink()), zirconia::BmpStatus::Ok);
    const uint16_t rowBytes = static_cast<uint16_t>((reference->width + 3) / 4 * 4);
    EXPECT_EQ(recording().width, rowBytes);
    EXPECT_EQ(recording().height, reference->height);
    std::vector<int16_t> order;
    for (int y = reference->height - 1; y >= 0; --y) order.push_back(static_cast<int16_t>(y));
    EXPECT_EQ(recording().RowNumbers(), order);
    for (const RecordedRow& row : recording().rows) ASSERT_EQ(row.pixels.size(), rowBytes);
    ExpectPicture(recording(), *reference, 2);
  }
};

TEST_F(BmpReferenceTest, FilesFromNetpbm) {
  if (!HaveTool("ppmtobmp") || !HaveTool("bmptoppm")) GTEST_SKIP() << "netpbm is not installed";
  struct Case {
    int width, height, colours;
  };
  for (const Case& c : {Case{127, 40, 200}, Case{318, 20, 256}, Case{4, 3, 5}, Case{321, 7, 17}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const std::filesystem::path source = dir() / "source.ppm";
    WritePpm(source, SyntheticPicture(c.width, c.height, c.colours));
    ASSERT_TRUE(RunTool("ppmtobmp -bpp 8 " + Quote(source) + " > " + Quote(dir() / "T.BMP")));
    ExpectSameAsNetpbm();
  }
}

TEST_F(BmpReferenceTest, SharedPictures) {
  const std::filesystem::path shared = SharedDir();
  if (shared.empty()) GTEST_SKIP() << "no shared test data beside the project";
  if (!HaveTool("bmptoppm")) GTEST_SKIP() << "netpbm is not installed";
  const std::filesystem::path folder = shared / "testdata/images/bmp";
  {
    SCOPED_TRACE("8 bits, 256 palette entries, width 127");
    CopyIn(folder / "g-pal8-0.bmp", dir() / "T.BMP");
    ExpectSameAsNetpbm();
  }
  // Every other kind is shown as if it had the fixed layout: never refused,
  // rows bottom first within the announced height.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".bmp") continue;
    SCOPED_TRACE(entry.path().filename().string());
    CopyIn(entry.path(), dir() / "T.BMP");
    recording() = Recording{};
    EXPECT_EQ(zirconia::DecodeBmpFile("T.BMP", TheRecordingSink()), zirconia::BmpStatus::Ok);
    EXPECT_EQ(recording().beginCalls, 1);
    // A negative height (rows top first) draws none; any other has the
    // low 16 bits of its field as an unsigned count.
    const bool topDown = (static_cast<uint8_t>(ReadFile(entry.path()).at(25)) & 0x80) != 0;
    EXPECT_EQ(recording().rows.size(), topDown ? 0u : recording().height);
  }
}

}  // namespace
}  // namespace zctest
