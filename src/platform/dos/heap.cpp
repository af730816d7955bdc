// First-fit heap over an arena of the machine's conventional memory.
#include "platform/dos/heap.h"

#include <algorithm>
#include <iterator>

#if defined(__SANITIZE_ADDRESS__)
#define ZC_HEAP_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZC_HEAP_POISON 1
#endif
#endif

#ifdef ZC_HEAP_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace platform {
namespace {

// Regions are paragraph-aligned and whole paragraphs, so ASan's 8-byte
// granules cover them exactly.
void Poison([[maybe_unused]] uint8_t* at, [[maybe_unused]] uint32_t bytes) {
#ifdef ZC_HEAP_POISON
  ASAN_POISON_MEMORY_REGION(at, bytes);
#endif
}

void Unpoison([[maybe_unused]] uint8_t* at, [[maybe_unused]] uint32_t bytes) {
#ifdef ZC_HEAP_POISON
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#endif
}

}  // namespace

ConventionalHeap::ConventionalHeap(uint8_t* memory, uint32_t start, uint32_t size)
    : memory_(memory), start_(start), end_(start + size / kGranule * kGranule) {
  if (end_ > start_) free_[start_] = end_ - start_;
  Poison(memory_ + start_, end_ - start_);
}

// The memory belongs to the machine (or a test) and outlives the heap.
ConventionalHeap::~ConventionalHeap() {
  Unpoison(memory_ + start_, end_ - start_);
}

void* ConventionalHeap::Take(std::size_t bytes) {
  std::size_t arena = end_ - start_;
  if (bytes > arena) return nullptr;
  auto size = static_cast<uint32_t>(
      std::max<std::size_t>(kGranule, (bytes + kGranule - 1) / kGranule * kGranule));
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < size) continue;
    uint32_t at = it->first;
    uint32_t left = it->second - size;
    free_.erase(it);
    if (left > 0) free_[at + size] = left;
    used_[at] = size;
    Unpoison(memory_ + at, size);
    return memory_ + at;
  }
  return nullptr;
}

bool ConventionalHeap::Give(void* block) {
  auto* byte = static_cast<uint8_t*>(block);
  if (byte < memory_ + start_ || byte >= memory_ + end_) return false;
  auto at = static_cast<uint32_t>(byte - memory_);
  auto it = used_.find(at);
  if (it == used_.end()) return false;
  uint32_t size = it->second;
  used_.erase(it);
  Poison(memory_ + at, size);

  auto next = free_.lower_bound(at);
  if (next != free_.end() && next->first == at + size) {
    size += next->second;
    next = free_.erase(next);
  }
  if (next != free_.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == at) {
      previous->second += size;
      return true;
    }
  }
  free_[at] = size;
  return true;
}

uint32_t ConventionalHeap::FreeBytes() const {
  uint32_t total = 0;
  for (const auto& [at, size] : free_) total += size;
  return total;
}

uint32_t ConventionalHeap::BytesInUse() const {
  uint32_t total = 0;
  for (const auto& [at, size] : used_) total += size;
  return total;
}

uint32_t ConventionalHeap::LargestFreeBlock() const {
  uint32_t largest = 0;
  for (const auto& [at, size] : free_) largest = std::max(largest, size);
  return largest;
}

}  // namespace platform
