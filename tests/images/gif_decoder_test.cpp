// The GIF decoder on hand-made files: every GifStatus, the block search and
// its extensions, colour tables, interlace order, a full code table, code
// boundaries across sub-blocks and images the decoder must not trust.
#include "images/gif_decoder.h"

#include <gtest/gtest.h>

#include "decoder_harness.h"
#include "gif_bytes.h"

namespace zctest {
namespace {

using zirconia::DecodeGifFile;
using zirconia::GifStatus;

// A 3x2 picture, pixels 1 2 3 / 0 1 2, minimum code size 2 (clear 4, end 5).
const std::vector<int> kGoodCodes = {4, 1, 2, 3, 0, 1, 2, 5};
// Descriptor and image data only: callers put a GifHeader in front and, where they want one, the
// ';' trailer behind. GifCodes writes the first four codes at 3 bits and the other four at 4 bits,
// because its next entry number reaches 8 after the code 3. That makes 28 bits, so four data
// bytes.
std::string GoodImage() {
  return GifDescriptor(3, 2) + GifCodes(2, kGoodCodes);
}

// The tests hand-build a byte string, run it through Decode and then read what the sink stored in
// recording().
class GifDecoderTest : public DecoderTest {
 protected:
  // Each call writes PIC.GIF anew but does not clear recording(), so a test that counts calls or
  // rows over several files assigns a fresh Recording before each one.
  GifStatus Decode(const std::string& bytes) {
    PutFile("PIC.GIF", bytes);
    return DecodeGifFile("PIC.GIF", TheRecordingSink(), TheGifPalette());
  }
};

// beginCalls and rows pin down how far a decode got before its status was settled: 0 and 0 when no
// picture was announced to the sink, 1 and 0 when it was announced but no row was completed.
struct StatusCase {
  const char* shows;
  std::string bytes;
  GifStatus status;
  int beginCalls;
  std::size_t rows;
};

TEST_F(GifDecoderTest, EveryStatus) {
  // 25 bytes: 6 of signature, 4 of screen size, 3 single bytes and a table of 4 entries of 3
  // bytes. The 12-byte case therefore stops one byte before the table, and size() - 1 loses only
  // the last blue value.
  const std::string header = GifHeader(3, 2, 2);
  // Some neighbouring cases differ on purpose: a file that stops inside the descriptor is
  // CutShort, but one that stops right after it is NotGif. The codes 4 1 2 3 0 give one full row
  // and a single pixel of the second, which is not handed on, hence one row. After them entries 6,
  // 7 and 8 exist and 9 is the next to be defined, so 10 is the lowest code that is too big. A bad
  // minimum code size is reported only after the begin call, so those cases expect 1.
  const StatusCase cases[] = {
      {"a whole image ends at its end code", header + GoodImage() + ";", GifStatus::EndCodeReached,
       1, 2},
      {"a lower-case signature is not a GIF", GifHeader(3, 2, 2, "gif89a") + GoodImage(),
       GifStatus::NotGif, 0, 0},
      {"12 bytes beginning with GIF are not a GIF", header.substr(0, 12), GifStatus::NotGif, 0, 0},
      {"the file ends right after the image descriptor", header + GifDescriptor(3, 2),
       GifStatus::NotGif, 0, 0},
      {"the trailer comes before any image", header + ";", GifStatus::NotGif, 0, 0},
      {"the global colour table is cut short", header.substr(0, header.size() - 1),
       GifStatus::CutShort, 0, 0},
      {"the image descriptor is cut short", header + GifDescriptor(3, 2).substr(0, 6),
       GifStatus::CutShort, 0, 0},
      {"the local colour table is cut short",
       header + GifDescriptor(3, 2, 0x81) + std::string(10, '\x11'), GifStatus::CutShort, 0, 0},
      {"the file ends where the block search expects an introducer", header, GifStatus::CutShort, 0,
       0},
      {"the file ends inside a comment extension", header + "\x21\xFE\x05" + "ab",
       GifStatus::CutShort, 0, 0},
      {"the file ends inside a graphic control extension", header + "\x21\xF9\x04\x01",
       GifStatus::CutShort, 0, 0},
      {"a zero-length sub-block before the end code keeps the complete row",
       header + GifDescriptor(3, 2) + GifCodes(2, {4, 1, 2, 3, 0}), GifStatus::DataEnded, 1, 1},
      {"a sub-block shorter than its length byte",
       header + GifDescriptor(3, 2) + "\x02\x0A\x01\x02", GifStatus::DataEnded, 1, 0},
      {"the file ends inside the image data",
       header + GifDescriptor(3, 2) + GifCodes(2, {4, 1, 2, 3, 0}, false), GifStatus::DataEnded, 1,
       1},
      {"a code above NextCode", header + GifDescriptor(3, 2) + GifCodes(2, {4, 1, 2, 3, 0, 10}),
       GifStatus::CodeTooBig, 1, 1},
      {"ClearCode + 2 right after a clear code", header + GifDescriptor(3, 2) + GifCodes(2, {4, 6}),
       GifStatus::NoPreviousCode, 1, 0},
      {"NextCode as the very first code", header + GifDescriptor(3, 2) + GifCodes(2, {6}),
       GifStatus::NoPreviousCode, 1, 0},
      {"minimum code size 1", header + GifDescriptor(3, 2) + GifCodes(1, {2, 1, 3}),
       GifStatus::BadCodeSize, 1, 0},
      {"minimum code size 9", header + GifDescriptor(3, 2) + GifCodes(9, {512, 1, 513}),
       GifStatus::BadCodeSize, 1, 0},
  };
  for (const StatusCase& c : cases) {
    // Names the case in a failure message. The checks below are EXPECTs, so one failing case does
    // not keep the later ones from running.
    SCOPED_TRACE(c.shows);
    recording() = Recording{};
    EXPECT_EQ(Decode(c.bytes), c.status);
    EXPECT_EQ(recording().beginCalls, c.beginCalls);
    EXPECT_EQ(recording().rows.size(), c.rows);
  }
}

TEST_F(GifDecoderTest, MissingFileIsStatus6) {
  // No PutFile comes first, so the name has no file behind it, and the sink must not be told of a
  // picture.
  EXPECT_EQ(DecodeGifFile("NONE.GIF", TheRecordingSink(), TheGifPalette()), GifStatus::CannotOpen);
  EXPECT_EQ(recording().beginCalls, 0);
}

TEST_F(GifDecoderTest, ImageSizeAndRowsComeFromTheDescriptor) {
  // The logical screen is 40x30 while the descriptor says 3x2, so a decoder that took its size
  // from the header would fail the width and height checks.
  ASSERT_EQ(Decode(GifHeader(40, 30, 2) + GoodImage() + ";"), GifStatus::EndCodeReached);
  EXPECT_EQ(recording().width, 3);
  EXPECT_EQ(recording().height, 2);
  ASSERT_EQ(recording().rows.size(), 2u);
  EXPECT_EQ(recording().rows[0].row, 0);
  EXPECT_EQ(recording().rows[0].pixels, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(recording().rows[1].row, 1);
  EXPECT_EQ(recording().rows[1].pixels, (std::vector<uint8_t>{0, 1, 2}));
  // Entry i of the 4-entry global table is (3i+1, 3i+2, 3i+3), shifted to 6 bits.
  EXPECT_EQ(recording().palette[3].red, 10 >> 2);
  EXPECT_EQ(recording().palette[3].green, 11 >> 2);
  // 12 >> 2 is 3, while 10 and 11 both give 2, so of these three checks only this one can catch
  // blue being exchanged with another channel.
  EXPECT_EQ(recording().palette[3].blue, 12 >> 2);
}

TEST_F(GifDecoderTest, NameWithoutExtensionGetsGif) {
  // The file is stored with its extension and opened without it. It also has no trailer: the end
  // code alone is enough for EndCodeReached.
  PutFile("PIC.GIF", GifHeader(3, 2, 2) + GoodImage());
  EXPECT_EQ(DecodeGifFile("PIC", TheRecordingSink(), TheGifPalette()), GifStatus::EndCodeReached);
}

TEST_F(GifDecoderTest, ExtensionsAndStrayZerosAreSkipped) {
  // The explicit lengths are needed because the pieces contain zero bytes, at which a plain
  // literal would end. The comment text stands in literals of its own since a, b, c, d and e are
  // hex digits and would be drawn into the escape before them. The comment's length of 11 also
  // takes in the literal's closing zero, one more stray zero after the block's terminator.
  const std::string extensions =
      std::string("\x21\xF9\x04\x01\x02\x03\x04\x00", 8) +  // graphic control
      std::string(
          "\x21\xFE\x03"
          "abc"
          "\x02"
          "de"
          "\x00",
          11) +  // comment
      std::string(
          "\x21\xFF\x0B"
          "APPLICATION"
          "\x03\x01\x00\x00\x00",
          19) +
      std::string("\x21\x01\x0C", 3) + std::string(12, 'p') + std::string("\x01q\x00", 3) +
      std::string("\x21\x99\x02zz", 5) +  // an unknown label: one length byte and its bytes
      std::string(3, '\x00');
  EXPECT_EQ(Decode(GifHeader(3, 2, 2) + extensions + GoodImage()), GifStatus::EndCodeReached);
  EXPECT_EQ(recording().rows.size(), 2u);
}

// Zero bytes between blocks are passed over in bulk: runs longer than any
// read buffer, with an odd byte count so that the image's introducer lands
// anywhere in a buffer, and a comment whose sub-blocks cross buffer ends.
TEST_F(GifDecoderTest, LongZeroRunsAndBlocksAcrossReadBuffers) {
  std::string comment = "\x21\xFE";
  // 600 full sub-blocks of 256 bytes each, length byte included, make 153600 bytes of comment to
  // step over.
  for (int i = 0; i < 600; ++i) comment += '\xFF' + std::string(255, 'c');
  comment += '\x00';
  for (std::size_t zeros : {std::size_t{70001}, std::size_t{32767}, std::size_t{8}}) {
    SCOPED_TRACE(zeros);
    recording() = Recording{};
    // The zeros are part of this string so that it can serve twice: in front of the comment and
    // image, and alone as a file that runs out while the decoder is still looking for an
    // introducer.
    const std::string header = GifHeader(3, 2, 2) + std::string(zeros, '\x00');
    EXPECT_EQ(Decode(header + comment + std::string(zeros, '\x00') + GoodImage()),
              GifStatus::EndCodeReached);
    EXPECT_EQ(recording().rows.size(), 2u);
    recording() = Recording{};
    EXPECT_EQ(Decode(header), GifStatus::CutShort) << "the file ends in the zeros";
    EXPECT_EQ(recording().beginCalls, 0);
  }
}

// Each label consumes its fixed count of bytes whatever its block-size byte
// says, and an unknown label has no terminator: reading any of these as
// plain sub-blocks would swallow the image introducer that follows.
TEST_F(GifDecoderTest, ExtensionsConsumeTheirFixedByteCounts) {
  // The first case shows the danger. Read as sub-blocks, size 2 would cover 01 02, the 03 would
  // then count as a length and cover 04, 00 and the image's 2C. Taking six bytes after the label
  // ends exactly before the 2C. In the second case a 09 read as a length would swallow most of the
  // descriptor.
  const struct {
    const char* shows;
    std::string extension;
  } cases[] = {
      {"graphic control: 6 bytes, its size byte says 2",
       std::string("\x21\xF9\x02\x01\x02\x03\x04\x00", 8)},
      {"graphic control: the sixth byte is taken whatever it is",
       std::string("\x21\xF9\x04\x01\x02\x03\x04\x09", 8)},
      {"plain text: 13 bytes, its size byte says 5",
       std::string("\x21\x01\x05", 3) + std::string(12, 'p') + std::string(1, '\x00')},
      {"application: 12 bytes, its size byte says 3",
       std::string("\x21\xFF\x03", 3) + std::string(11, 'a') + std::string("\x01z\x00", 3)},
      {"unknown label: one length byte and its bytes, no terminator",
       std::string("\x21\x99\x02zz", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    recording() = Recording{};
    // The image follows the extension directly, with no padding, so consuming one byte too many or
    // too few loses the introducer or misreads what precedes it.
    EXPECT_EQ(Decode(GifHeader(3, 2, 2) + c.extension + GoodImage()), GifStatus::EndCodeReached);
    EXPECT_EQ(recording().rows.size(), 2u);
  }
}

TEST_F(GifDecoderTest, LocalTableReplacesTheFirstEntriesOfTheGlobalOne) {
  // Asking for 0 table bits leaves the table out, so that one with a chosen base can be appended
  // by hand.
  std::string bytes = GifHeader(3, 2, 0);
  // Offset 10 is the packed byte, after 6 bytes of signature and 4 of screen size. Its top bit
  // announces a table and its low three bits, 7, give 2^(7+1) entries.
  bytes[10] = '\x87';  // a 256-entry global table follows
  // The descriptor's 0x83 announces a local table of 2^(3+1) = 16 entries. The different bases,
  // 0x40 and 0xA0, show which table an entry came from.
  bytes += GifColourTable(8, 0x40) + GifDescriptor(3, 2, 0x83) + GifColourTable(4, 0xA0) +
           GifCodes(2, kGoodCodes);
  ASSERT_EQ(Decode(bytes), GifStatus::EndCodeReached);
  const zirconia::DacPalette& p = recording().palette;
  EXPECT_EQ(p[15].red, (0xA0 + 45) >> 2);
  EXPECT_EQ(p[15].blue, (0xA0 + 47) >> 2);
  // The first entry past the local table must still be the global one: 0x40 + 48 = 112 gives 28,
  // where the local base would have given 52.
  EXPECT_EQ(p[16].red, ((0x40 + 48) & 0xFF) >> 2);
  // 0x40 + 767 = 831 wraps to 63 in a byte, which gives 15.
  EXPECT_EQ(p[255].blue, ((0x40 + 767) & 0xFF) >> 2);
}

TEST_F(GifDecoderTest, PaletteStaysFromThePreviousFileWhenThereIsNoTable) {
  // The order of the three decodes is the test: no table while the palette is still untouched,
  // then a file with a table, then one without that must leave the colours alone.
  ASSERT_EQ(Decode(GifHeader(3, 2, 0) + GoodImage()), GifStatus::EndCodeReached);
  EXPECT_EQ(recording().palette[1].green, 0);  // black before the first table
  ASSERT_EQ(Decode(GifHeader(3, 2, 2) + GoodImage()), GifStatus::EndCodeReached);
  ASSERT_EQ(Decode(GifHeader(3, 2, 0) + GoodImage()), GifStatus::EndCodeReached);
  // Entry 1 of the header's table is (4, 5, 6), and 5 >> 2 is 1, so a palette reset to black would
  // show.
  EXPECT_EQ(recording().palette[1].green, 5 >> 2);
}

// One-pixel-wide images whose file-order row k has colour k mod 4.
std::string Column(uint16_t height, int rowsOfData, bool interlaced) {
  std::vector<int> codes = {4};
  // One literal is one pixel and, at width 1, one whole row. rowsOfData is independent of height,
  // so a file can carry more rows than its descriptor declares.
  for (int k = 0; k < rowsOfData; ++k) codes.push_back(k % 4);
  codes.push_back(5);
  return GifHeader(1, height, 2) + GifDescriptor(1, height, interlaced ? 0x40 : 0) +
         GifCodes(2, codes);
}

TEST_F(GifDecoderTest, RowOrder) {
  // order lists the row numbers as the sink receives them, which is the order of the data in the
  // file.
  struct Case {
    const char* shows;
    uint16_t height;
    int rowsOfData;
    bool interlaced;
    std::vector<int16_t> order;
  };
  // For height 10 the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9. The last case hands on
  // rows 2 and 3 of a picture 2 high, so a sink has to cope with row numbers at or beyond the
  // height.
  const Case cases[] = {
      {"interlaced, height 10", 10, 10, true, {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}},
      {"interlaced, height 3: the pass from row 4 is passed over", 3, 3, true, {0, 2, 1}},
      {"interlaced, height 1", 1, 1, true, {0}},
      {"after the fourth pass extra rows land on row 0", 3, 5, true, {0, 2, 1, 0, 0}},
      {"not interlaced, extra rows go on below the picture", 2, 4, false, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    recording() = Recording{};
    EXPECT_EQ(Decode(Column(c.height, c.rowsOfData, c.interlaced)), GifStatus::EndCodeReached);
    EXPECT_EQ(recording().RowNumbers(), c.order);
    for (std::size_t k = 0; k < recording().rows.size(); ++k) {
      // The index k counts rows as they arrived, not picture rows: in the case with order 0 2 1 0
      // 0, the three rows numbered 0 carry colours 0, 3 and 0.
      EXPECT_EQ(recording().rows[k].pixels, std::vector<uint8_t>{static_cast<uint8_t>(k % 4)});
    }
  }
}

TEST_F(GifDecoderTest, FullTableKeepsTwelveBitCodesUntilAClear) {
  // 1 + 3838 literal codes fill entries 258-4095; entry 258 is "0 1".
  std::vector<int> codes = {256};
  std::vector<uint8_t> expected;
  // The first literal after the clear defines nothing and the next 3838 fill the table. The last
  // 50 arrive with it full, when the code width must stay at 12 bits and no entry may be replaced.
  for (int i = 0; i < 3839 + 50; ++i) {
    codes.push_back(i % 256);
    expected.push_back(static_cast<uint8_t>(i % 256));
  }
  // Entry 258 was the first one defined, so it comes out as 0 1 only if the codes read since the
  // table filled have not overwritten it.
  codes.push_back(258);
  expected.push_back(0);
  expected.push_back(1);
  codes.push_back(4095);  // the last entry: the 3838th string, (3837 mod 256, 3838 mod 256)
  expected.push_back(3837 % 256);
  expected.push_back(3838 % 256);
  codes.push_back(257);
  const uint16_t width = static_cast<uint16_t>(expected.size());
  ASSERT_EQ(Decode(GifHeader(width, 1, 8) + GifDescriptor(width, 1) + GifCodes(8, codes)),
            GifStatus::EndCodeReached);
  ASSERT_EQ(recording().rows.size(), 1u);
  EXPECT_EQ(recording().rows[0].pixels, expected);
}

TEST_F(GifDecoderTest, StringsDefinedLongBeforeTheirUseComeOutWhole) {
  // Entries 258-297 are runs of zero 2 to 41 long (each code the one not
  // yet in the table), literals fill the rest of the table, then over
  // 256 KB of literals pass before the runs are used again, longest first:
  // by then their first appearance lies far behind.
  std::vector<int> codes = {256, 0};
  std::vector<uint8_t> expected = {0};
  // Code 258 arrives when only a 0 has been read, so it stands for that 0 plus its own first
  // pixel: two zeros. Each later code adds one more, up to 297 with 41.
  for (int k = 0; k < 40; ++k) {
    codes.push_back(258 + k);
    expected.insert(expected.end(), static_cast<std::size_t>(k + 2), 0);
  }
  // Each literal here defines the entry numbered by code, so the table is full when the loop ends
  // and the runs stay defined from then on.
  for (int code = 298; code < 4096; ++code) {
    codes.push_back(code % 7 + 1);
    expected.push_back(static_cast<uint8_t>(code % 7 + 1));
  }
  // These literals are 3 to 7 only, so neither a zero nor a 1 or 2 appears anywhere in this
  // stretch.
  for (int i = 0; i < 300000; ++i) {
    codes.push_back(i % 5 + 3);
    expected.push_back(static_cast<uint8_t>(i % 5 + 3));
  }
  // And the literals 1 and 2, whose last appearance lies as far behind.
  for (int code : {297, 280, 297, 258, 1, 2}) {
    codes.push_back(code);
    if (code < 256) {
      expected.push_back(static_cast<uint8_t>(code));
    } else {
      // Code 256 + n is the run of n zeros: 258 gives 2, 280 gives 24 and 297 gives 41.
      expected.insert(expected.end(), static_cast<std::size_t>(code - 256), 0);
    }
  }
  constexpr uint16_t kWidth = 1000;
  // Pads to whole rows so that the height divides evenly: 304769 pixels so far take 231 nines and
  // make 305 rows.
  while (expected.size() % kWidth != 0) {
    codes.push_back(9);
    expected.push_back(9);
  }
  codes.push_back(257);
  const auto height = static_cast<uint16_t>(expected.size() / kWidth);
  ASSERT_EQ(
      Decode(GifHeader(kWidth, height, 8) + GifDescriptor(kWidth, height) + GifCodes(8, codes)),
      GifStatus::EndCodeReached);
  ASSERT_EQ(recording().rows.size(), height);
  for (std::size_t r = 0; r < height; ++r) {
    const std::vector<uint8_t> row(
        expected.begin() + static_cast<std::ptrdiff_t>(r * kWidth),
        expected.begin() + static_cast<std::ptrdiff_t>((r + 1) * kWidth));
    ASSERT_EQ(recording().rows[r].pixels, row) << "row " << r;
  }
}

TEST_F(GifDecoderTest, CodesSurviveEverySubBlockBoundary) {
  std::vector<int> codes = {16};
  // 600 pixels fill the 40x15 picture exactly. All are sent as literals, yet the code width still
  // grows from 5 to 10 bits as entries are defined.
  for (int i = 0; i < 600; ++i) codes.push_back((i * 7 + i / 11) % 16);
  codes.push_back(17);
  const std::string head = GifHeader(40, 15, 4) + GifDescriptor(40, 15);
  ASSERT_EQ(Decode(head + GifCodes(4, codes)), GifStatus::EndCodeReached);
  // A copy, because recording() is replaced before each of the decodes compared with it.
  const std::vector<RecordedRow> whole = recording().rows;
  ASSERT_EQ(whole.size(), 15u);
  // With one data byte to a block, every 9- or 10-bit code is split by at least one length byte.
  // 254 moves the boundaries only slightly from those of the default 255.
  for (std::size_t blockSize : {1, 2, 3, 7, 254}) {
    SCOPED_TRACE(blockSize);
    recording() = Recording{};
    EXPECT_EQ(Decode(head + GifCodes(4, codes, true, blockSize)), GifStatus::EndCodeReached);
    ASSERT_EQ(recording().rows.size(), whole.size());
    for (std::size_t r = 0; r < whole.size(); ++r) {
      EXPECT_EQ(recording().rows[r].pixels, whole[r].pixels);
    }
  }
}

TEST_F(GifDecoderTest, TablesHandedOnFromTheDecodeBeforeChangeNothing) {
  // A full 8-bit table, a 2-bit picture, a 4-bit one and the full table
  // again: each decoded in the tables the one before left, as a caller
  // that keeps them does, and in fresh ones.
  std::vector<int> full = {256};
  for (int i = 0; i < 3839 + 50; ++i) full.push_back(i % 256);
  // 258, 4095 and 1000 are two pixels each, so with the 3889 literals the row is 3895 wide, as the
  // header and descriptor below say.
  for (int code : {258, 4095, 1000, 257}) full.push_back(code);
  const std::string fullTable = GifHeader(3895, 1, 8) + GifDescriptor(3895, 1) + GifCodes(8, full);
  std::vector<int> mixed = {16};
  for (int i = 0; i < 600; ++i) mixed.push_back((i * 7 + i / 11) % 16);
  mixed.push_back(17);
  const std::string fourBit = GifHeader(40, 15, 4) + GifDescriptor(40, 15) + GifCodes(4, mixed);
  const std::string twoBit = GifHeader(3, 2, 2) + GoodImage();

  // Made once, outside the loop, so that each decode finds the entries the previous file left
  // there.
  const zirconia::GifLzwScratch tables = zirconia::MakeGifLzwScratch();
  // The order puts small tables after large ones and large after small, and the 2-bit file follows
  // both an 8-bit and a 4-bit one.
  for (const std::string& file : {fullTable, twoBit, fourBit, twoBit, fullTable}) {
    recording() = Recording{};
    const GifStatus fresh = Decode(file);
    const std::vector<RecordedRow> freshRows = recording().rows;
    recording() = Recording{};
    // The source is a view over the bytes of file, which stays alive for the whole loop body and
    // so outlasts the decode.
    zirconia::MemorySource source(
        std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    ASSERT_EQ(zirconia::DecodeGif(source, TheRecordingSink(), TheGifPalette(), tables.get()),
              fresh);
    ASSERT_EQ(recording().rows.size(), freshRows.size());
    for (std::size_t r = 0; r < freshRows.size(); ++r) {
      EXPECT_EQ(recording().rows[r].pixels, freshRows[r].pixels) << "row " << r;
    }
  }
}

TEST_F(GifDecoderTest, ZeroWidthImageDrawsNoRows) {
  // The codes still carry pixels although no row can hold one. The decoder has to read on to the
  // end code and announce the picture, but hand on nothing.
  EXPECT_EQ(Decode(GifHeader(3, 2, 2) + GifDescriptor(0, 2) + GifCodes(2, kGoodCodes)),
            GifStatus::EndCodeReached);
  EXPECT_EQ(recording().beginCalls, 1);
  EXPECT_EQ(recording().width, 0);
  EXPECT_TRUE(recording().rows.empty());
}

TEST_F(GifDecoderTest, OnlyTheFirstImageIsDecoded) {
  // Every pixel of the second image is 3, so if it were decoded as well, its rows would differ
  // from the first image's 0 1 2.
  const std::string second = GifDescriptor(3, 2) + GifCodes(2, {4, 3, 3, 3, 3, 3, 3, 5});
  ASSERT_EQ(Decode(GifHeader(3, 2, 2) + GoodImage() + second + ";"), GifStatus::EndCodeReached);
  ASSERT_EQ(recording().rows.size(), 2u);
  EXPECT_EQ(recording().rows[1].pixels, (std::vector<uint8_t>{0, 1, 2}));
}

TEST_F(GifDecoderTest, WidestImageFitsTheHeap) {
  // 65535 literal pixels in one row: the row buffer alone is almost 64 KB.
  std::vector<int> codes = {256};
  for (int i = 0; i < 65535; ++i) codes.push_back(i % 200);
  codes.push_back(257);
  std::vector<int> limited;  // a clear every 3000 codes keeps the table from filling
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The clears go in before codes 3000, 6000 and so on. At most 3000 literals then follow one
    // clear, which define entries up to 3256, short of 4095. A clear yields no pixel, so the row
    // remains 65535 wide.
    if (i > 1 && i % 3000 == 0 && codes[i] != 257) limited.push_back(256);
    limited.push_back(codes[i]);
  }
  ASSERT_EQ(Decode(GifHeader(65535, 1, 8) + GifDescriptor(65535, 1) + GifCodes(8, limited)),
            GifStatus::EndCodeReached);
  ASSERT_EQ(recording().rows.size(), 1u);
  EXPECT_EQ(recording().rows[0].pixels.size(), 65535u);
  // The last pixel, 134, shows that the row is right to its very end and not merely of the right
  // length.
  EXPECT_EQ(recording().rows[0].pixels[65534], 65534 % 200);
}

}  // namespace
}  // namespace zctest
