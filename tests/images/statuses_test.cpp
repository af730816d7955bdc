// The decoders' named statuses and their byte sources: every status has a
// text of its own, and a picture read from memory is the picture read
// through DOS.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "images/bmp_decoder.h"
#include "images/decoder_harness.h"
#include "images/gif_bytes.h"
#include "images/gif_decoder.h"
#include "images/jpeg_decoder.h"
#include "images/pcx_decoder.h"
#include "images/png_decoder.h"

namespace zctest {
namespace {

template <typename Status>
void ExpectTextsOfTheirOwn(std::string_view (*text)(Status), int count) {
  std::set<std::string_view> seen;
  for (int i = 0; i < count; ++i) {
    const std::string_view shown = text(static_cast<Status>(i));
    EXPECT_NE(shown, "unknown status") << i;
    EXPECT_TRUE(seen.insert(shown).second) << shown;
  }
  EXPECT_EQ(text(static_cast<Status>(count)), "unknown status");
}

TEST(DecoderStatus, EveryStatusHasATextOfItsOwn) {
  ExpectTextsOfTheirOwn(zirconia::GifStatusText, 9);
  ExpectTextsOfTheirOwn(zirconia::PcxStatusText, 5);
  ExpectTextsOfTheirOwn(zirconia::BmpStatusText, 6);
  ExpectTextsOfTheirOwn(zirconia::PngStatusText, 6);
  ExpectTextsOfTheirOwn(zirconia::JpegStatusText, 6);
}

TEST_F(DecoderTest, MemoryAndDosGiveTheSamePicture) {
  const std::string gif =
      GifHeader(3, 2, 2) + GifDescriptor(3, 2) + GifCodes(2, {4, 1, 2, 3, 0, 1, 2, 5}) + ";";
  PutFile("PIC.GIF", gif);
  ASSERT_EQ(zirconia::DecodeGifFile("PIC.GIF", TheRecordingSink(), TheGifPalette()),
            zirconia::GifStatus::EndCodeReached);
  const Recording throughDos = recording();
  recording() = Recording{};
  zirconia::MemorySource memory(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(gif.data()), gif.size()));
  ASSERT_EQ(zirconia::DecodeGif(memory, TheRecordingSink(), TheGifPalette()),
            zirconia::GifStatus::EndCodeReached);
  ASSERT_EQ(recording().rows.size(), throughDos.rows.size());
  for (std::size_t i = 0; i < throughDos.rows.size(); ++i)
    EXPECT_EQ(recording().rows[i].pixels, throughDos.rows[i].pixels) << i;
}

// A sink that refuses: the decoders stop before any row.
class RefusingSink final : public zirconia::PictureSink {
 public:
  bool Begin(const zirconia::PictureInfo&) override { return false; }
  void PutRow(uint16_t, const uint8_t*, uint16_t) override { ++rows; }
  int rows = 0;
};

TEST_F(DecoderTest, ARefusedPictureGetsNoRows) {
  PutFile("PIC.GIF",
          GifHeader(3, 2, 2) + GifDescriptor(3, 2) + GifCodes(2, {4, 1, 2, 3, 0, 1, 2, 5}) + ";");
  RefusingSink sink;
  EXPECT_EQ(zirconia::DecodeGifFile("PIC.GIF", sink, TheGifPalette()),
            zirconia::GifStatus::Refused);
  EXPECT_EQ(sink.rows, 0);
}

}  // namespace
}  // namespace zctest
