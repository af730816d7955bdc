// The PCX decoder on hand-made files: what it refuses before drawing, run
// lengths (including a run that spills into the next row), odd widths,
// rows past the end of the file and the row buffer's limit.
#include "images/pcx_decoder.h"

#include <gtest/gtest.h>

#include "decoder_harness.h"

namespace zctest {
namespace {

using zirconia::DecodePcxFile;

struct PcxHeaderFields {
  uint8_t manufacturer = 0x0A, version = 5, encoding = 1, bits = 8;
  uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint8_t planes = 1;
  uint16_t bytesPerLine = 0;
};

std::string PcxHeader(const PcxHeaderFields& f) {
  std::string bytes;
  bytes += static_cast<char>(f.manufacturer);
  bytes += static_cast<char>(f.version);
  bytes += static_cast<char>(f.encoding);
  bytes += static_cast<char>(f.bits);
  bytes += Le16(f.xMin) + Le16(f.yMin) + Le16(f.xMax) + Le16(f.yMax);
  bytes += std::string(4 + 48 + 1, '\x00');
  bytes += static_cast<char>(f.planes);
  bytes += Le16(f.bytesPerLine);
  bytes.resize(128, '\x00');
  return bytes;
}

// The marker and 256 entries (i, 255 - i, 7i mod 256).
std::string PcxPaletteBlock(uint8_t marker = 0x0C) {
  std::string bytes(1, static_cast<char>(marker));
  for (int i = 0; i < 256; ++i) {
    bytes += static_cast<char>(i);
    bytes += static_cast<char>(255 - i);
    bytes += static_cast<char>((i * 7) & 0xFF);
  }
  return bytes;
}

PcxHeaderFields Size(uint16_t width, uint16_t height, uint16_t bytesPerLine) {
  PcxHeaderFields f;
  f.xMax = width - 1;
  f.yMax = height - 1;
  f.bytesPerLine = bytesPerLine;
  return f;
}

class PcxDecoderTest : public DecoderTest {
 protected:
  bool Decode(const std::string& bytes) {
    PutFile("PIC.PCX", bytes);
    return DecodePcxFile("PIC.PCX", *sink_) == zirconia::PcxStatus::Ok;
  }
  std::vector<uint8_t> Row(std::size_t i) { return recording().rows.at(i).pixels; }
  zirconia::PictureSink* sink_ = &TheRecordingSink();
};

TEST_F(PcxDecoderTest, RefusedBeforeAnythingIsDrawn) {
  const std::string data = "\xC4\x01";
  auto with = [&](auto change) {
    PcxHeaderFields f = Size(4, 1, 4);
    change(f);
    return PcxHeader(f) + data + PcxPaletteBlock();
  };
  struct Case {
    const char* shows;
    std::string bytes;
  };
  const Case cases[] = {
      {"manufacturer other than 0x0A", with([](PcxHeaderFields& f) { f.manufacturer = 0x0B; })},
      {"version 3", with([](PcxHeaderFields& f) { f.version = 3; })},
      {"uncompressed", with([](PcxHeaderFields& f) { f.encoding = 0; })},
      {"16 colours: 1 bit in 4 planes", with([](PcxHeaderFields& f) {
         f.bits = 1;
         f.planes = 4;
       })},
      {"the byte at size - 769 is not 0x0C",
       PcxHeader(Size(4, 1, 4)) + data + PcxPaletteBlock(0x0D)},
      {"shorter than 769 bytes with a valid header", PcxHeader(Size(4, 1, 4)) + data},
      {"a header cut short", PcxHeader(Size(4, 1, 4)).substr(0, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    recording() = Recording{};
    EXPECT_FALSE(Decode(c.bytes));
    EXPECT_EQ(recording().beginCalls, 0);
  }
  EXPECT_EQ(DecodePcxFile("NONE.PCX", *sink_), zirconia::PcxStatus::CannotOpen);
}

TEST_F(PcxDecoderTest, OddWidthRowsAreCutToThePicture) {
  // 5 pixels a row, 6 bytes per line; literal bytes and runs mixed.
  const std::string data = std::string("\x01\x02\xC3\x10\xC1\xFF", 6) +  // row 0
                           std::string("\xC6\x20", 2);                   // row 1
  ASSERT_TRUE(Decode(PcxHeader(Size(5, 2, 6)) + data + PcxPaletteBlock()));
  EXPECT_EQ(recording().width, 5);
  EXPECT_EQ(recording().height, 2);
  ASSERT_EQ(recording().RowNumbers(), (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(Row(0), (std::vector<uint8_t>{0x01, 0x02, 0x10, 0x10, 0x10}));  // 0xFF cut off
  EXPECT_EQ(Row(1), std::vector<uint8_t>(5, 0x20));
  // The palette keeps the file's 8-bit levels.
  EXPECT_EQ(recording().palette[200].red, 200);
  EXPECT_EQ(recording().palette[200].green, 55);
  EXPECT_EQ(recording().palette[200].blue, (200 * 7) & 0xFF);
}

TEST_F(PcxDecoderTest, RunsThatProduceNothingOrSpillIntoTheNextRow) {
  // Row 0: 0xC0 eats 0x33 and gives nothing; two literals; a run of 5 of
  // which 3 complete row 0 and 2 begin row 1; row 1 ends with 0x08 0x09 0x0A.
  const std::string data = std::string("\xC0\x33\x01\x02\xC5\x07\x08\x09\x0A", 9);
  ASSERT_TRUE(Decode(PcxHeader(Size(5, 2, 5)) + data + PcxPaletteBlock()));
  EXPECT_EQ(Row(0), (std::vector<uint8_t>{1, 2, 7, 7, 7}));
  EXPECT_EQ(Row(1), (std::vector<uint8_t>{7, 7, 8, 9, 10}));
}

TEST_F(PcxDecoderTest, LongestRowWithTheLongestSpillStaysInItsBuffer) {
  const uint16_t bytesPerLine = zirconia::kPcxLongestRow;
  // 33 literals, then runs of 63 up to the row's end and 62 bytes past it.
  std::string data(33, '\x01');
  std::size_t filled = 33;
  while (filled < bytesPerLine) {
    data += std::string("\xFF\x42", 2);
    filled += 63;
  }
  ASSERT_EQ(filled, bytesPerLine + 62u);
  PcxHeaderFields f = Size(bytesPerLine, 2, bytesPerLine);
  ASSERT_TRUE(Decode(PcxHeader(f) + data + PcxPaletteBlock()));
  ASSERT_EQ(recording().rows.size(), 2u);
  EXPECT_EQ(Row(1).size(), bytesPerLine);
  EXPECT_EQ(Row(1)[61], 0x42);  // the spilled run
  EXPECT_EQ(Row(1)[62], 0x0C);  // then the palette block's bytes, decoded as pixels
}

TEST_F(PcxDecoderTest, RowsOfTensOfThousandsOfPixelsAreDecodedWhole) {
  // 40000 pixels a row (past the signed 16-bit range and the frame's row
  // buffer): 635 runs of 63, the last spilling 5 into row 1, then 38
  // literals.
  const uint16_t width = 40000;
  std::string data;
  for (int i = 0; i < 634; ++i) data += i % 2 == 0 ? "\xFF\x11" : "\xFF\x22";
  data += "\xFF\x33";
  data += std::string(38, '\x05');
  ASSERT_TRUE(Decode(PcxHeader(Size(width, 2, width)) + data + PcxPaletteBlock()));
  EXPECT_EQ(recording().width, width);
  ASSERT_EQ(recording().rows.size(), 2u);
  const std::vector<uint8_t> row0 = Row(0), row1 = Row(1);
  ASSERT_EQ(row0.size(), width);
  EXPECT_EQ(row0[0], 0x11);
  EXPECT_EQ(row0[63], 0x22);
  EXPECT_EQ(row0[63 * 634 + 37], 0x33);
  EXPECT_EQ(row0[width - 1], 0x33);
  ASSERT_EQ(row1.size(), width);
  EXPECT_EQ(row1[4], 0x33);
  EXPECT_EQ(row1[5], 0x05);
  EXPECT_EQ(row1[42], 0x05);
}

// The largest picture a header can announce, from a file of a few bytes:
// every row is handed on, those past the end of the file as zeros.
struct RowSummary {
  uint32_t rows = 0;
  uint16_t lastRow = 0;
  uint16_t count = 0;
  std::vector<uint8_t> first;  // row 0's first bytes
  uint32_t nonZeroAfterRow1 = 0;
};
RowSummary summary;
void SummariseRow(const uint8_t* pixels, uint16_t row, uint16_t count) {
  if (summary.rows == 0) summary.first.assign(pixels, pixels + 8);
  if (summary.rows > 1 && (pixels[0] != 0 || pixels[count / 2] != 0 || pixels[count - 1] != 0)) {
    ++summary.nonZeroAfterRow1;
  }
  ++summary.rows;
  summary.lastRow = row;
  summary.count = count;
}

TEST_F(PcxDecoderTest, LargestAnnouncedPictureFromATinyFile) {
  summary = RowSummary{};
  RecordingSink summarising(SummariseRow);
  sink_ = &summarising;
  PcxHeaderFields f = Size(65535, 65535, 65535);
  ASSERT_TRUE(Decode(PcxHeader(f) + "\xC5\x07\x03" + PcxPaletteBlock()));
  EXPECT_EQ(recording().width, 65535);
  EXPECT_EQ(summary.rows, 65535u);
  EXPECT_EQ(summary.lastRow, 65534);
  EXPECT_EQ(summary.count, 65535);
  EXPECT_EQ(summary.first, (std::vector<uint8_t>{7, 7, 7, 7, 7, 3, 12, 0}));
  EXPECT_EQ(summary.nonZeroAfterRow1, 0u);
}

TEST_F(PcxDecoderTest, FileEndingInsideThePictureGoesOnWithZeros) {
  // 3000 rows announced, data for one and a half; the palette block follows
  // and decodes as pixels, then the file has ended and zeros follow.
  PcxHeaderFields f = Size(4, 3000, 4);
  ASSERT_TRUE(Decode(PcxHeader(f) + std::string("\xC4\x05\xC2\x06", 4) + PcxPaletteBlock()));
  ASSERT_EQ(recording().rows.size(), 3000u);
  EXPECT_EQ(Row(0), std::vector<uint8_t>(4, 5));
  EXPECT_EQ(Row(2999), std::vector<uint8_t>(4, 0));
}

// The run-length rule byte by byte, as the format states it: a byte with
// both top bits set repeats the next byte its low six bits' times, any
// other is itself; a row goes on until it holds rowLength bytes, what a run
// put past that starting the next row; past the end of the data, zeros.
std::vector<std::vector<uint8_t>> ExpandByteByByte(const std::string& data, int rows,
                                                   std::size_t rowLength, std::size_t width) {
  std::size_t at = 0;
  auto next = [&]() -> uint8_t { return at < data.size() ? static_cast<uint8_t>(data[at++]) : 0; };
  std::vector<std::vector<uint8_t>> out;
  std::vector<uint8_t> spill;
  for (int y = 0; y < rows; ++y) {
    std::vector<uint8_t> row = spill;
    while (row.size() < rowLength) {
      const uint8_t b = next();
      if (b >= 0xC0) {
        row.insert(row.end(), b & 0x3F, next());
      } else {
        row.push_back(b);
      }
    }
    spill.assign(row.begin() + static_cast<std::ptrdiff_t>(rowLength), row.end());
    row.resize(std::min(width, rowLength));
    out.push_back(row);
  }
  return out;
}

// Data of every mix of literals and runs, across the decoder's buffer loads
// and the file's end, decodes as the byte-by-byte rule says.
TEST_F(PcxDecoderTest, AnyDataDecodesAsTheByteByByteRule) {
  struct Case {
    const char* label;
    int runShare;  // of 8 bytes, how many start a run
    bool shifted;  // one literal first: runs then straddle the buffer loads
    std::size_t bytes;
    uint16_t width, height, bytesPerLine;
  };
  const Case cases[] = {
      {"literals", 0, false, 9000, 100, 120, 100},
      {"mixed", 2, false, 12000, 333, 90, 334},
      {"runs", 8, false, 10000, 1000, 40, 1000},
      {"runs across the loads", 8, true, 10000, 1000, 200, 1000},
      {"wide rows past the end", 3, false, 5000, 3000, 20, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    uint32_t noise = 12345;
    std::string data = c.shifted ? "\x01" : "";
    while (data.size() < c.bytes) {
      noise = noise * 1103515245u + 12345u;
      const uint8_t b = static_cast<uint8_t>(noise >> 16);
      data += static_cast<char>(static_cast<int>(noise >> 28 & 7) < c.runShare ? (b | 0xC0)
                                                                               : (b & 0xBF));
    }
    recording() = Recording{};
    ASSERT_TRUE(
        Decode(PcxHeader(Size(c.width, c.height, c.bytesPerLine)) + data + PcxPaletteBlock()));
    const auto expected =
        ExpandByteByByte(data + PcxPaletteBlock(), c.height, c.bytesPerLine, c.width);
    ASSERT_EQ(recording().rows.size(), expected.size());
    for (std::size_t y = 0; y < expected.size(); ++y) ASSERT_EQ(Row(y), expected[y]) << y;
  }
}

TEST_F(PcxDecoderTest, RowsAreNumberedFromTheTopOfThePicture) {
  PcxHeaderFields f;
  f.xMin = 10;
  f.xMax = 13;
  f.yMin = 20;
  f.yMax = 22;
  f.bytesPerLine = 4;
  ASSERT_TRUE(
      Decode(PcxHeader(f) + std::string("\xC4\x01\xC4\x02\xC4\x03", 6) + PcxPaletteBlock()));
  EXPECT_EQ(recording().width, 4);
  EXPECT_EQ(recording().height, 3);
  EXPECT_EQ(recording().RowNumbers(), (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(Row(2), std::vector<uint8_t>(4, 3));
}

TEST_F(PcxDecoderTest, HeaderSizesTheDecoderDoesNotTrust) {
  {
    SCOPED_TRACE("YMin above YMax: the wrapped height, no rows, success");
    PcxHeaderFields f = Size(4, 1, 4);
    f.yMin = 5;
    f.yMax = 2;
    ASSERT_TRUE(Decode(PcxHeader(f) + "\xC4\x01" + PcxPaletteBlock()));
    EXPECT_EQ(recording().height, static_cast<uint16_t>(2 - 5 + 1));
    EXPECT_TRUE(recording().rows.empty());
  }
  {
    SCOPED_TRACE("a picture wider than its row data hands on only the row data");
    recording() = Recording{};
    PcxHeaderFields f = Size(4, 2, 4);
    f.xMin = 7;  // XMax 3: a width of 65533
    ASSERT_TRUE(Decode(PcxHeader(f) + "\xC4\x01\xC4\x02" + PcxPaletteBlock()));
    EXPECT_EQ(recording().width, static_cast<uint16_t>(3 - 7 + 1));
    EXPECT_EQ(Row(1), std::vector<uint8_t>(4, 2));
  }
  {
    SCOPED_TRACE("no bytes per line: empty rows");
    recording() = Recording{};
    ASSERT_TRUE(Decode(PcxHeader(Size(300, 3, 0)) + PcxPaletteBlock()));
    ASSERT_EQ(recording().rows.size(), 3u);
    EXPECT_TRUE(Row(2).empty());
  }
}

}  // namespace
}  // namespace zctest
