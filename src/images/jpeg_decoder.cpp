// JPEG decoding; see jpeg_decoder.h.
//
// The library's own error handler would end the process: ours jumps back
// to the setjmp of the library call that failed. Each call runs in a small
// function of its own that holds no object with a destructor; the buffers
// live in the caller. The bytes come from the byte source through a source
// manager of ours, a buffer load at a time; the library's file I/O is never
// used. Messages are never written.
#include "images/jpeg_decoder.h"

// The library's header needs the C declarations of FILE and size_t first.
#include <jpeglib.h>

#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include "images/direct_rows.h"
#include "images/image_file.h"
#include "images/picture_limits.h"

namespace zirconia {
namespace {

constexpr uint32_t kBufferBytes = 65536;

constexpr std::array<std::string_view, 6> kStatusTexts = {
    "decoded to its last row",
    "the file cannot be opened",
    "not a JPEG file",
    "the data is damaged",
    "the picture is larger than a picture may be",
    "the picture was refused",
};

// The library's structures and ours side by side, so every callback finds
// its state from the pointer it is given.
struct JpegRun {
  jpeg_decompress_struct decompress{};
  jpeg_error_mgr errors{};
  jpeg_source_mgr input{};
  std::jmp_buf jump{};
  ByteSource* source = nullptr;
  uint32_t position = 0;
  bool endedEarly = false;  // an end-of-image marker was made up
  std::array<uint8_t, kBufferBytes> buffer{};
  std::array<uint8_t, 2> endOfImage{0xFF, JPEG_EOI};
};

JpegRun& RunOf(j_common_ptr common) {
  return *reinterpret_cast<JpegRun*>(reinterpret_cast<char*>(common) -
                                     offsetof(JpegRun, decompress));
}
JpegRun& RunOf(j_decompress_ptr decompress) {
  return RunOf(reinterpret_cast<j_common_ptr>(decompress));
}

[[noreturn]] void OnErrorExit(j_common_ptr common) {
  std::longjmp(RunOf(common).jump, 1);
}
void OnMessage(j_common_ptr /*common*/) {}

void InitSource(j_decompress_ptr /*decompress*/) {}

boolean FillInput(j_decompress_ptr decompress) {
  JpegRun& run = RunOf(decompress);
  const uint32_t got = run.source->ReadAt(run.position, run.buffer.data(), kBufferBytes);
  run.position += got;
  if (got == 0) {
    // The file ends early: an end-of-image marker lets the library finish
    // the picture, as it does for a damaged file.
    run.endedEarly = true;
    run.input.next_input_byte = run.endOfImage.data();
    run.input.bytes_in_buffer = run.endOfImage.size();
    return TRUE;
  }
  run.input.next_input_byte = run.buffer.data();
  run.input.bytes_in_buffer = got;
  return TRUE;
}

void SkipInput(j_decompress_ptr decompress, long count) {
  JpegRun& run = RunOf(decompress);
  if (count <= 0) return;
  auto skip = static_cast<std::size_t>(count);
  while (skip > run.input.bytes_in_buffer) {
    skip -= run.input.bytes_in_buffer;
    run.input.bytes_in_buffer = 0;
    FillInput(decompress);
  }
  run.input.next_input_byte += skip;
  run.input.bytes_in_buffer -= skip;
}

void TermSource(j_decompress_ptr /*decompress*/) {}

// Each of these holds library calls under the run's setjmp.
bool StartDecoding(JpegRun& run, PixelFormat format, bool& tooLarge) {
  if (setjmp(run.jump) != 0) return false;
  jpeg_read_header(&run.decompress, TRUE);
  if (!PictureSizeAllowed(run.decompress.image_width, run.decompress.image_height)) {
    tooLarge = true;
    return true;
  }
  // The library converts to either layout by the same arithmetic.
  run.decompress.out_color_space = format == PixelFormat::Bgrx ? JCS_EXT_BGRX : JCS_RGB;
  jpeg_start_decompress(&run.decompress);
  return true;
}

bool ReadRow(JpegRun& run, uint8_t* row) {
  if (setjmp(run.jump) != 0) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_read_scanlines(&run.decompress, rows, 1) == 1;
}

JpegStatus DecodeRows(JpegRun& run, PictureSink& sink) {
  const PixelFormat format = DirectFormatFor(sink);
  bool tooLarge = false;
  if (!StartDecoding(run, format, tooLarge)) return JpegStatus::Damaged;
  if (tooLarge) return JpegStatus::TooLarge;
  PictureInfo picture;
  picture.width = static_cast<uint16_t>(run.decompress.output_width);
  picture.height = static_cast<uint16_t>(run.decompress.output_height);
  picture.format = format;
  const RowsEnd end = HandOnRows(sink, picture, std::size_t{picture.width} * BytesPerPixel(format),
                                 [&](uint32_t /*y*/, uint8_t* row) -> const uint8_t* {
                                   return ReadRow(run, row) ? row : nullptr;
                                 });
  if (end == RowsEnd::Refused) return JpegStatus::Refused;
  return end == RowsEnd::AllRows && !run.endedEarly ? JpegStatus::Ok : JpegStatus::Damaged;
}

bool CreateDecompress(JpegRun& run) {
  if (setjmp(run.jump) != 0) return false;
  jpeg_create_decompress(&run.decompress);
  return true;
}

}  // namespace

std::string_view JpegStatusText(JpegStatus status) {
  const auto index = static_cast<std::size_t>(status);
  return index < kStatusTexts.size() ? kStatusTexts[index] : "unknown status";
}

JpegStatus DecodeJpegFile(std::string_view fileName, PictureSink& sink) {
  DosSource source(WithDefaultExtension(fileName, ".JPG"));
  if (!source.IsOpen()) return JpegStatus::CannotOpen;
  return DecodeJpeg(source, sink);
}

JpegStatus DecodeJpeg(ByteSource& source, PictureSink& sink) {
  std::array<uint8_t, 3> start{};
  if (source.ReadAt(0, start.data(), 3) != 3 || start[0] != 0xFF || start[1] != 0xD8 ||
      start[2] != 0xFF)
    return JpegStatus::NotJpeg;
  auto run = std::make_unique<JpegRun>();
  run->source = &source;
  run->decompress.err = jpeg_std_error(&run->errors);
  run->errors.error_exit = OnErrorExit;
  run->errors.output_message = OnMessage;
  if (!CreateDecompress(*run)) return JpegStatus::Damaged;
  run->input.init_source = InitSource;
  run->input.fill_input_buffer = FillInput;
  run->input.skip_input_data = SkipInput;
  run->input.resync_to_restart = jpeg_resync_to_restart;
  run->input.term_source = TermSource;
  run->decompress.src = &run->input;
  const JpegStatus status = DecodeRows(*run, sink);
  jpeg_destroy_decompress(&run->decompress);
  return status;
}

}  // namespace zirconia
