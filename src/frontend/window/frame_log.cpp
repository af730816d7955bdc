// Frame log lines are line-buffered: one short write per frame shown, cheap
// beside rendering it, and the file is current for whoever follows it.
#include "frontend/window/frame_log.h"

#include <cinttypes>

namespace frontend {

FrameLog::~FrameLog() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FrameLog::Open(const std::string& path) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) return false;
  std::setvbuf(file_, nullptr, _IOLBF, BUFSIZ);
  std::fputs("# frame begin_us end_us drawn\n", file_);
  return true;
}

void FrameLog::Start(std::chrono::steady_clock::time_point origin) {
  if (file_ == nullptr) return;
  auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(origin.time_since_epoch()).count();
  std::fprintf(file_, "# host time 0 = %" PRId64 " us on the monotonic clock\n",
               static_cast<int64_t>(micros));
}

void FrameLog::Record(int64_t frame, int64_t beginMicros, int64_t endMicros, bool drawn) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%" PRId64 " %" PRId64 " %" PRId64 " %d\n", frame, beginMicros, endMicros,
               drawn ? 1 : 0);
}

void FrameLog::DisplayRate(int64_t frame, double hertz) {
  if (file_ != nullptr)
    std::fprintf(file_, "# display rate %.4f Hz from frame %" PRId64 "\n", hertz, frame);
}

void FrameLog::WaitingForKey(int64_t micros) {
  if (file_ != nullptr) std::fprintf(file_, "# waiting for a key at %" PRId64 " us\n", micros);
}

void FrameLog::Note(const std::string& text) {
  if (file_ != nullptr) std::fprintf(file_, "# %s\n", text.c_str());
}

}  // namespace frontend
