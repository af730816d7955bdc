// The run time's heap: blocks carved out of an arena of emulated
// conventional memory, so that a block's far address can go to a BIOS or
// driver call. First fit over a free list in address order; a freed block
// merges with free neighbours. Sizes are rounded up to whole paragraphs
// (16 bytes), which also keeps every block paragraph-aligned.
//
// Under AddressSanitizer the free part of the arena is poisoned, so that a
// stray access into it (a block used after it was given back, a run past a
// block's end) is reported where it happens; a block is unpoisoned while it
// is handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace platform {

class ConventionalHeap {
 public:
  static constexpr uint32_t kGranule = 16;

  // The arena is memory[start, start + size) of the machine's RAM.
  ConventionalHeap(uint8_t* memory, uint32_t start, uint32_t size);
  ~ConventionalHeap();
  ConventionalHeap(const ConventionalHeap&) = delete;
  ConventionalHeap& operator=(const ConventionalHeap&) = delete;

  // A block of at least `bytes` bytes, or nullptr when no free run is big
  // enough.
  void* Take(std::size_t bytes);
  // Gives a block back; false when `block` is not a block in use.
  bool Give(void* block);

  uint32_t FreeBytes() const;
  uint32_t LargestFreeBlock() const;
  // What is handed out and not yet given back.
  std::size_t BlocksInUse() const { return used_.size(); }
  uint32_t BytesInUse() const;

 private:
  uint8_t* memory_;
  uint32_t start_;
  uint32_t end_;
  std::map<uint32_t, uint32_t> free_;  // linear start -> size
  std::map<uint32_t, uint32_t> used_;
};

}  // namespace platform
