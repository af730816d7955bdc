// The layer over the XMS driver: find it, query free memory, allocate and
// free blocks, copy bytes between conventional memory and a block.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace zirconia {

using XmsHandle = uint16_t;  // 0 = no block

// Looks for the driver (StartUp does, first of all); a run that has not
// found one gets failures from every call below.
void XmsInit();
bool XmsPresent();
uint16_t XmsLargestFreeKb();
XmsHandle XmsAllocate(uint16_t sizeKb);
void XmsFree(XmsHandle handle);

// An extended memory block freed when it goes out of scope, or earlier by
// Free; handle() is 0 while none is held.
class XmsBlock {
 public:
  XmsBlock() = default;
  ~XmsBlock() { Free(); }
  XmsBlock(const XmsBlock&) = delete;
  XmsBlock& operator=(const XmsBlock&) = delete;

  bool Allocate(uint16_t sizeKb) {
    Free();
    handle_ = XmsAllocate(sizeKb);
    return handle_ != 0;
  }
  void Free() {
    if (handle_ != 0) XmsFree(handle_);
    handle_ = 0;
  }
  XmsHandle handle() const { return handle_; }

 private:
  XmsHandle handle_ = 0;
};
// Copies into a block from conventional memory (an address inside a heap
// block, or video memory). Result 1 on success, 0 on failure.
uint16_t XmsWrite(XmsHandle destination, platform::FarPtr source, uint32_t destinationOffset,
                  uint32_t length);
uint16_t XmsRead(XmsHandle source, uint32_t sourceOffset, platform::FarPtr destination,
                 uint32_t length);

}  // namespace zirconia
