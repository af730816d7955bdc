// The layer over the XMS driver: find it, query free memory, allocate and
// free blocks, copy bytes between conventional memory and a block.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace zirconia {

using XmsHandle = uint16_t;  // 0 = no block

void XmsInit();
bool XmsPresent();
uint16_t XmsLargestFreeKb();
XmsHandle XmsAllocate(uint16_t sizeKb);
void XmsFree(XmsHandle handle);
// Copies into a block from conventional memory (an address inside a heap
// block, or video memory). Result 1 on success, 0 on failure.
uint16_t XmsWrite(XmsHandle destination, platform::FarPtr source, uint32_t destinationOffset,
                  uint32_t length);
uint16_t XmsRead(XmsHandle source, uint32_t sourceOffset, platform::FarPtr destination,
                 uint32_t length);

}  // namespace zirconia
