// The real-time half of the headless watchdog: a thread that notices when
// the key script has not advanced for a number of wall-clock seconds.
//
// The host asks Expired() in every wait and stops the run cleanly (exit 124,
// captures at exit still taken). A program that never waits never asks; for
// it the thread itself reports and ends the process with 124 a few seconds
// later, without captures, since the machine cannot be read while it runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace frontend {

class WallWatchdog {
 public:
  explicit WallWatchdog(int64_t limitSeconds);
  ~WallWatchdog();
  WallWatchdog(const WallWatchdog&) = delete;
  WallWatchdog& operator=(const WallWatchdog&) = delete;

  // The script advanced: the limit starts again.
  void Progress();
  bool Expired() const { return expired_.load(std::memory_order_relaxed); }
  int64_t limitSeconds() const { return limitSeconds_; }

  // Seconds the thread waits after expiry for the host to stop the run.
  static constexpr int64_t kGraceSeconds = 2;

 private:
  void Watch();

  int64_t limitSeconds_;
  std::atomic<int64_t> lastProgressMillis_;
  std::atomic<bool> expired_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace frontend
