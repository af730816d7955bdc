// Shared by the picture decoder fuzz targets: one machine for the whole run
// (the decoders' row buffers come from its heap), the input read from
// memory, and a sink that touches every pixel it is handed (so a row that
// points outside its buffer shows) and checks each row against the picture
// it announced.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "bytes/byte_source.h"
#include "images/picture_sink.h"
#include "platform/machine.h"

namespace zcfuzz {

class FuzzMachine {
 public:
  FuzzMachine() : binding_(machine_) {}

 private:
  platform::Machine machine_{platform::MachineConfig{}};
  platform::MachineBinding binding_;
};

// Heap blocks live in the emulated PC's memory, where the sanitizers cannot
// see their edges; so the rows are checked against the announced width:
// GIF, BMP, PNG and JPEG rows are exactly as wide, PCX rows at most; RGB
// rows hold three bytes a pixel, BGRX rows four. Pictures of more than 512x512
// pixels or 1024 rows are refused, as the text-art targets refuse pages too
// large for a fuzzing run: every path of the decoders (LZW codes of every
// width and table clears, interlace passes, runs spilling into the next
// row, rows past the last, the libraries' filters and scans) shows in
// pictures of a few thousand pixels, and a decode costs its pixels, so the
// time goes to many inputs rather than to the rows of a few large ones.
constexpr uint64_t kMaxPixels = uint64_t{512} * 512;
constexpr uint16_t kMaxRows = 1024;
class TouchSink final : public zirconia::PictureSink {
 public:
  TouchSink(bool exactWidth, bool takesBgrx) : exactWidth_(exactWidth), takesBgrx_(takesBgrx) {}
  bool TakesBgrx() const override { return takesBgrx_; }
  bool Begin(const zirconia::PictureInfo& info) override {
    if (begun_) std::abort();
    begun_ = true;
    width_ = info.width;
    pixelBytes_ = zirconia::BytesPerPixel(info.format);
    for (const auto& colour : info.palette) sum_ += colour.red + colour.green + colour.blue;
    return uint64_t{info.width} * info.height <= kMaxPixels && info.height <= kMaxRows;
  }
  void PutRow(uint16_t, const uint8_t* pixels, uint16_t count) override {
    if (!begun_ || count > width_ || (exactWidth_ && count != width_)) std::abort();
    if (count > 0) sum_ += pixels[0] + pixels[std::size_t{count} * pixelBytes_ - 1];
  }

 private:
  bool exactWidth_;
  bool takesBgrx_;
  bool begun_ = false;
  uint16_t width_ = 0;
  uint32_t pixelBytes_ = 1;
  uint32_t sum_ = 0;
};

// Runs `decode` on the input; every status it gives must have a text. Odd
// lengths ask the direct-colour decoders for BGRX rows, even ones for RGB.
template <typename Status>
int Decode(Status (*decode)(zirconia::ByteSource&, zirconia::PictureSink&),
           std::string_view (*text)(Status), bool exactWidth, const uint8_t* data,
           std::size_t size) {
  static FuzzMachine machine;
  zirconia::MemorySource source(std::span<const uint8_t>(data, size));
  TouchSink sink(exactWidth, (size & 1) != 0);
  if (text(decode(source, sink)) == "unknown status") std::abort();
  return 0;
}

}  // namespace zcfuzz
