// The watchdog thread: wakes a few times a second, compares the time since
// the last progress with the limit.
#include "frontend/wall_watchdog.h"

#include <unistd.h>

#include <cstdio>

#include "frontend/exit_codes.h"

namespace frontend {
namespace {

int64_t SteadyMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WallWatchdog::WallWatchdog(int64_t limitSeconds)
    : limitSeconds_(limitSeconds), lastProgressMillis_(SteadyMillis()) {
  thread_ = std::thread([this] { Watch(); });
}

WallWatchdog::~WallWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WallWatchdog::Progress() {
  lastProgressMillis_.store(SteadyMillis(), std::memory_order_relaxed);
}

void WallWatchdog::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  int64_t expiredAt = 0;
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(200));
    if (stopping_) break;
    int64_t now = SteadyMillis();
    if (!expired_ && now - lastProgressMillis_.load() > limitSeconds_ * 1000) {
      expired_ = true;
      expiredAt = now;
    }
    if (expired_ && now - expiredAt > kGraceSeconds * 1000) {
      std::fprintf(stderr,
                   "zirconia: watchdog: the key script has not advanced for %lld real seconds "
                   "and the program does not wait; stopped\n",
                   static_cast<long long>(limitSeconds_ + kGraceSeconds));
      std::fflush(stderr);
      _exit(kExitWatchdog);
    }
  }
}

}  // namespace frontend
