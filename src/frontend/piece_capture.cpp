// PieceCapture; see piece_capture.h.
#include "frontend/piece_capture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <system_error>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace frontend {
namespace {

constexpr int kScreenColumns = 80;
constexpr int kBlinkVisibleFrame = 0;  // blinking cells in their shown half

// `relative` as a path below the output directory, or empty when it would
// leave it.
std::filesystem::path InsideOutput(const std::filesystem::path& relative) {
  const std::filesystem::path normal = relative.lexically_normal();
  if (normal.empty() || normal.is_absolute() || *normal.begin() == "..") return {};
  return normal;
}

// Each pixel's index among the 16 colours (the lowest that matches, 0 for
// none). The vector form compares eight pixels with each colour at once.
void IndexRowScalar(const uint32_t* in, uint8_t* out, int count, const uint32_t* colours) {
  for (int x = 0; x < count; ++x) {
    uint8_t index = 0;
    for (int i = 15; i >= 0; --i)
      if (in[x] == colours[i]) index = static_cast<uint8_t>(i);
    out[x] = index;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// A cell's row holds two colours at most, so the last two colours seen
// cover nearly every run of eight pixels: those take a compare each; a run
// with another colour is looked up pixel by pixel and becomes the pair.
__attribute__((target("avx2"))) void IndexRowAvx2(const uint32_t* in, uint8_t* out, int count,
                                                  const uint32_t* colours) {
  constexpr int kLanes = 8;
  uint32_t recent = 0xFFFFFFFF, older = 0xFFFFFFFF;  // no pixel is either (0x00RRGGBB)
  uint8_t recentIndex = 0, olderIndex = 0;
  int x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
    const __m256i isRecent =
        _mm256_cmpeq_epi32(pixels, _mm256_set1_epi32(static_cast<int>(recent)));
    const __m256i isOlder = _mm256_cmpeq_epi32(pixels, _mm256_set1_epi32(static_cast<int>(older)));
    if (_mm256_movemask_epi8(_mm256_or_si256(isRecent, isOlder)) == -1) {
      const __m256i index = _mm256_blendv_epi8(_mm256_set1_epi32(olderIndex),
                                               _mm256_set1_epi32(recentIndex), isRecent);
      const __m128i words =
          _mm_packus_epi32(_mm256_castsi256_si128(index), _mm256_extracti128_si256(index, 1));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
      continue;
    }
    for (int k = 0; k < kLanes; ++k) {
      const uint32_t pixel = in[x + k];
      if (pixel != recent) {
        std::swap(recent, older);
        std::swap(recentIndex, olderIndex);
        if (pixel != recent) {
          recent = pixel;
          IndexRowScalar(&pixel, &recentIndex, 1, colours);
        }
      }
      out[x + k] = recentIndex;
    }
  }
  IndexRowScalar(in + x, out + x, count - x, colours);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

void IndexRow(const uint32_t* in, uint8_t* out, int count, const uint32_t* colours) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (kHasAvx2) {
    IndexRowAvx2(in, out, count, colours);
    return;
  }
#endif
  IndexRowScalar(in, out, count, colours);
}

void PutRgb(uint32_t pixel, uint8_t* out) {
  out[0] = static_cast<uint8_t>(pixel >> 16);
  out[1] = static_cast<uint8_t>(pixel >> 8);
  out[2] = static_cast<uint8_t>(pixel);
}

}  // namespace

PieceCapture::PieceCapture(platform::Machine& machine, CaptureSettings settings, PieceDone done)
    : machine_(machine), settings_(std::move(settings)), done_(std::move(done)) {}

PieceCapture::~PieceCapture() = default;

std::string PieceCapture::NoteOf(std::string_view key) const {
  for (const auto& [name, value] : piece_.notes)
    if (name == key) return value;
  return {};
}

int PieceCapture::NumberNote(std::string_view key) const {
  const std::string text = NoteOf(key);
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void PieceCapture::Note(std::string_view key, std::string_view value) {
  if (key == "name") {
    StartPiece(value);
    return;
  }
  if (open_) piece_.notes.emplace_back(key, value);
}

void PieceCapture::StartPiece(std::string_view dosName) {
  if (open_) Fail("the program gave no picture");
  piece_ = PieceResult{};
  open_ = true;
  cellWidth_ = 0;
  platform::Dos& dos = machine_.dos();
  const std::string hostName = dos.HostNameInCurrent(std::string(dosName));
  const std::filesystem::path host = std::filesystem::path(dos.CurrentHostDirectory()) /
                                     (hostName.empty() ? std::string(dosName) : hostName);
  piece_.path = host.lexically_relative(settings_.inputRoot).generic_string();
}

bool PieceCapture::OpenOutputs(int width, int height, const std::vector<uint32_t>* palette) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (width <= 0 || height <= 0 || pixels > (std::size_t{1} << 40)) {
    Fail("no picture");
    return false;
  }
  piece_.pixelWidth = width;
  piece_.pixelHeight = height;
  const std::filesystem::path relative = InsideOutput(piece_.path);
  if (relative.empty()) {
    Fail("its name leads outside the output directory");
    return false;
  }
  const std::filesystem::path base = std::filesystem::path(settings_.outputDirectory) / relative;
  std::error_code ignored;
  std::filesystem::create_directories(base.parent_path(), ignored);
  std::string error;
  const std::string pngName = relative.generic_string() + ".png";
  indexed_ = palette != nullptr;
  if (!png_.Open(base.string() + ".png", width, height, settings_.compression, error, palette)) {
    Fail(error);
    return false;
  }
  piece_.outputs.push_back(pngName);
  thumbnail_.reset();
  if (settings_.thumbnailWidth > 0) {
    const int thumbHeight = AreaThumbnail::HeightFor(width, height, settings_.thumbnailWidth);
    if (!thumbnailPng_.Open(base.string() + ".thumb.png", settings_.thumbnailWidth, thumbHeight,
                            settings_.compression, error)) {
      Fail(error);
      return false;
    }
    piece_.outputs.push_back(relative.generic_string() + ".thumb.png");
    thumbnail_ = std::make_unique<AreaThumbnail>(width, height, settings_.thumbnailWidth,
                                                 [this](const uint8_t* rgb) {
                                                   std::string rowError;
                                                   return thumbnailPng_.WriteRow(rgb, rowError);
                                                 });
  }
  return true;
}

bool PieceCapture::WriteRow(const uint8_t* row) {
  std::string error;
  if (!png_.WriteRow(row, error)) {
    Fail(error);
    return false;
  }
  const uint8_t* rgb = row;
  if (thumbnail_ && indexed_) {
    rgbLine_.resize(static_cast<std::size_t>(piece_.pixelWidth) * 3);
    for (int x = 0; x < piece_.pixelWidth; ++x) PutRgb(palette_[row[x] & 0x0F], &rgbLine_[x * 3U]);
    rgb = rgbLine_.data();
  }
  if (thumbnail_ && !thumbnail_->AddRow(rgb)) {
    Fail("the thumbnail could not be written");
    return false;
  }
  return true;
}

void PieceCapture::Screen(int32_t column, int32_t row) {
  if (!open_) return;
  platform::RenderScreen(machine_.vga(), kBlinkVisibleFrame, screen_);
  if (NoteOf("unit") == "pixels") {
    PictureScreen();
  } else {
    TextScreen(column, row);
  }
}

// A picture: the part of the screen it covers, in its own pixels. One
// larger than the screen's mode gives what the screen shows of it.
void PieceCapture::PictureScreen() {
  const int originX = NumberNote("origin-x");
  const int originY = NumberNote("origin-y");
  const int left = std::max(originX, 0);
  const int top = std::max(originY, 0);
  const int width = std::min(NumberNote("columns") + originX, screen_.width) - left;
  const int height = std::min(NumberNote("rows") + originY, screen_.height) - top;
  if (!OpenOutputs(width, height, nullptr)) return;
  std::vector<uint8_t> line(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) PutRgb(screen_.At(left + x, top + y), &line[x * 3U]);
    if (!WriteRow(line.data())) return;
  }
}

// A text page: screens of 80 columns go side by side into the band; the
// band is written when its last screen came.
void PieceCapture::TextScreen(int32_t column, int32_t row) {
  const int columns = NumberNote("columns");
  const int rows = NumberNote("rows");
  const int screenRows = std::max(NumberNote("screen-rows"), 1);
  if (cellWidth_ == 0) {
    cellWidth_ = screen_.width / kScreenColumns;
    cellHeight_ = screen_.height / screenRows;
    const std::size_t bandBytes = static_cast<std::size_t>(columns) * cellWidth_ *
                                  static_cast<std::size_t>(screenRows) * cellHeight_;
    if (bandBytes > settings_.bandByteLimit) {
      Fail("the page is too wide to render");
      return;
    }
    // The text renderer draws only the 16 colours of the attribute
    // palette through the DAC: the page is stored as their indices (the
    // lowest of equal colours; a colour not among the 16, which the text
    // renderer never draws, as 0).
    const platform::Vga& vga = machine_.vga();
    palette_.assign(16, 0);
    for (int i = 0; i < 16; ++i)
      palette_[i] =
          platform::DacToRgb(vga.dac().Color(vga.attribute().DacIndex(static_cast<uint8_t>(i))));
    if (!OpenOutputs(columns * cellWidth_, rows * cellHeight_, &palette_)) return;
    // Every screen of the band covers all its rows: no clearing needed.
    if (band_.size() < bandBytes) band_.resize(bandBytes);
  }
  const int bandWidth = columns * cellWidth_;
  const int bandHeight = screenRows * cellHeight_;
  const int shownColumns = std::min(kScreenColumns, columns - column);
  const int shownWidth = shownColumns * cellWidth_;
  for (int y = 0; y < bandHeight && y < screen_.height; ++y) {
    uint8_t* out = &band_[static_cast<std::size_t>(y) * bandWidth + column * cellWidth_];
    const uint32_t* in = &screen_.pixels[static_cast<std::size_t>(y) * screen_.width];
    IndexRow(in, out, shownWidth, palette_.data());
  }
  if (column + kScreenColumns < columns) return;
  const int bandRows = std::min(bandHeight, (rows - row) * cellHeight_);
  for (int y = 0; y < bandRows; ++y) {
    if (!WriteRow(&band_[static_cast<std::size_t>(y) * bandWidth])) return;
  }
}

void PieceCapture::Done(std::string_view status) {
  if (!open_) return;
  if (!status.empty()) {
    Fail(std::string(status));
    return;
  }
  Finish();
}

void PieceCapture::Abandon(const std::string& why) {
  if (open_) Fail(why);
}

void PieceCapture::Fail(const std::string& why) {
  if (!open_) return;
  std::string ignored;
  png_.Finish(ignored);
  thumbnailPng_.Finish(ignored);
  // Nothing half-written is left behind.
  std::error_code errorCode;
  for (const std::string& output : piece_.outputs)
    std::filesystem::remove(std::filesystem::path(settings_.outputDirectory) / output, errorCode);
  piece_.outputs.clear();
  piece_.error = why;
  open_ = false;
  ReleaseBand();
  done_(std::move(piece_));
}

// A band of a usual page is kept for the next piece; a wide one is not.
void PieceCapture::ReleaseBand() {
  constexpr std::size_t kKeptBandBytes = std::size_t{4} << 20;
  if (band_.capacity() > kKeptBandBytes) {
    band_.clear();
    band_.shrink_to_fit();
  }
}

void PieceCapture::Finish() {
  std::string error;
  if (piece_.outputs.empty()) {
    Fail("the program gave no picture");
    return;
  }
  if (!png_.Finish(error) || (thumbnail_ && !thumbnailPng_.Finish(error))) {
    Fail(error.empty() ? "the picture is not complete" : error);
    return;
  }
  open_ = false;
  ReleaseBand();
  done_(std::move(piece_));
}

}  // namespace frontend
