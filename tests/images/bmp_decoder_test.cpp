// The BMP decoder on hand-made files: RowBytes and padding, bottom-up rows,
// the palette's byte order, heights it draws nothing for, and files that end
// early.
#include "images/bmp_decoder.h"

#include <gtest/gtest.h>

#include "decoder_harness.h"

namespace zctest {
namespace {

using zirconia::BmpRowBytes;
using zirconia::DecodeBmpFile;

// Header, 256 palette entries (blue i, green 255 - i, red 7i), and `rows`
// in file order (the bottom row first).
std::string Bmp(int32_t width, int32_t height, const std::vector<std::string>& rows) {
  std::string bytes = "BM" + Le32(0) + Le32(0) + Le32(1078) + Le32(40) + Le32(width) +
                      Le32(height) + Le16(1) + Le16(8) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
                      Le32(256) + Le32(0);
  for (int i = 0; i < 256; ++i) {
    bytes += static_cast<char>(i);
    bytes += static_cast<char>(255 - i);
    bytes += static_cast<char>((i * 7) & 0xFF);
    bytes += '\x00';
  }
  for (const std::string& row : rows) bytes += row;
  return bytes;
}

// A file row of `rowBytes` bytes, pixel x = base + x.
std::string FileRow(std::size_t rowBytes, uint8_t base) {
  std::string row;
  for (std::size_t x = 0; x < rowBytes; ++x) row += static_cast<char>(base + x);
  return row;
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

class BmpDecoderTest : public DecoderTest {
 protected:
  bool Decode(const std::string& bytes) {
    PutFile("PIC.BMP", bytes);
    return DecodeBmpFile("PIC.BMP", TheRecordingSink()) == zirconia::BmpStatus::Ok;
  }
};

TEST(BmpRowBytes, WidthRaisedToAMultipleOfFour) {
  const std::pair<uint16_t, uint32_t> cases[] = {
      {320, 320},     {318, 320},     {321, 324},     {1, 4},         {0, 0},
      {32767, 32768}, {40001, 40004}, {65532, 65532}, {65535, 65536},
  };
  for (auto [width, rowBytes] : cases) EXPECT_EQ(BmpRowBytes(width), rowBytes) << width;
}

TEST_F(BmpDecoderTest, RowsGoBottomFirstWithTheirPadding) {
  // 318 pixels: RowBytes 320, the last two bytes of each row are padding.
  ASSERT_TRUE(Decode(Bmp(318, 3, {FileRow(320, 10), FileRow(320, 20), FileRow(320, 30)})));
  EXPECT_EQ(recording().width, 320);
  EXPECT_EQ(recording().height, 3);
  ASSERT_EQ(recording().RowNumbers(), (std::vector<int16_t>{2, 1, 0}));
  EXPECT_EQ(recording().rows[0].pixels, Bytes(FileRow(320, 10)));
  EXPECT_EQ(recording().rows[2].pixels, Bytes(FileRow(320, 30)));
}

TEST_F(BmpDecoderTest, PaletteIsBlueGreenRedTakenToSixBits) {
  std::string bytes = Bmp(4, 1, {FileRow(4, 0)});
  bytes.replace(54 + 4 * 9, 4, std::string("\xFF\x80\x04\x00", 4));
  ASSERT_TRUE(Decode(bytes));
  const zirconia::DeviceColour& entry = recording().palette[9];
  EXPECT_EQ(entry.red, 1);
  EXPECT_EQ(entry.green, 32);
  EXPECT_EQ(entry.blue, 63);
  EXPECT_EQ(recording().palette[200].red, ((200 * 7) & 0xFF) >> 2);
  EXPECT_EQ(recording().palette[200].blue, 200 >> 2);
}

TEST_F(BmpDecoderTest, HeightsThatDrawNothing) {
  struct Case {
    const char* shows;
    int32_t height;
    uint16_t announced;
  };
  const Case cases[] = {
      {"top-down rows (negative height)", -3, 65533},
      {"height 0", 0, 0},
      {"only the low 16 bits count: 0x10000 is 0", 0x10000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    recording() = Recording{};
    ASSERT_TRUE(Decode(Bmp(8, c.height, {FileRow(8, 1), FileRow(8, 2), FileRow(8, 3)})));
    EXPECT_EQ(recording().beginCalls, 1);
    EXPECT_EQ(recording().width, 8);
    EXPECT_EQ(recording().height, c.announced);
    EXPECT_TRUE(recording().rows.empty());
  }
}

TEST_F(BmpDecoderTest, FileEndingEarlyRepeatsWhatTheRowBufferHeld) {
  // Four rows announced; one whole row and three bytes of the next arrive.
  ASSERT_TRUE(Decode(Bmp(8, 4, {FileRow(8, 1), FileRow(3, 50)})));
  ASSERT_EQ(recording().rows.size(), 4u);
  const std::vector<uint8_t> partial = {50, 51, 52, 4, 5, 6, 7, 8};
  EXPECT_EQ(recording().rows[0].pixels, Bytes(FileRow(8, 1)));
  EXPECT_EQ(recording().rows[1].pixels, partial);
  EXPECT_EQ(recording().rows[3].pixels, partial);
}

TEST_F(BmpDecoderTest, ShortFilesNeverShowStrayBytes) {
  {
    SCOPED_TRACE("shorter than the header: width and height read as 0");
    ASSERT_TRUE(Decode(Bmp(8, 4, {}).substr(0, 18)));
    EXPECT_EQ(recording().beginCalls, 1);
    EXPECT_EQ(recording().width, 0);
    EXPECT_EQ(recording().height, 0);
    EXPECT_TRUE(recording().rows.empty());
  }
  {
    SCOPED_TRACE("no pixel data: rows of zeros");
    recording() = Recording{};
    ASSERT_TRUE(Decode(Bmp(5, 2, {})));
    ASSERT_EQ(recording().rows.size(), 2u);
    EXPECT_EQ(recording().rows[1].pixels, std::vector<uint8_t>(8, 0));
  }
}

TEST_F(BmpDecoderTest, RowLongerThanAHeapBlockIsRefused) {
  // A width of 65521 asks for 65524 bytes a row.
  EXPECT_FALSE(Decode(Bmp(65521, 2, {})));
  EXPECT_EQ(recording().beginCalls, 0);
}

TEST_F(BmpDecoderTest, OpeningAndTheDefaultExtension) {
  EXPECT_EQ(DecodeBmpFile("NONE.BMP", TheRecordingSink()), zirconia::BmpStatus::CannotOpen);
  EXPECT_EQ(recording().beginCalls, 0);
  PutFile("PIC.BMP", Bmp(4, 1, {FileRow(4, 0)}));
  EXPECT_EQ(DecodeBmpFile("PIC", TheRecordingSink()), zirconia::BmpStatus::Ok);
  EXPECT_EQ(recording().beginCalls, 1);
}

}  // namespace
}  // namespace zctest
