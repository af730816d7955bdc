// PCX run-length expansion: the encoded picture data after the header,
// expanded row by row into a row buffer, where a run may spill past the end
// of one row into the start of the next, and every row handed to the sink.
// The decoder's inner loops, which the fuzz build compiles without
// comparison tracing.
//
// The encoded data is served from a 4096-byte read buffer. Past the end of
// the file the buffer is served as zeros, so a short file decodes to the
// last row with colour 0 and nothing undefined is ever read.
#pragma once

#include <cstdint>

#include "bytes/byte_source.h"
#include "images/picture_sink.h"

namespace zirconia {

// Rows `yMin` to `yMax` (handed on as 0 onwards), each `rowLength` bytes
// expanded from the data at `start`, of which the first `width` at most go
// to the sink.
void ExpandPcxRows(ByteSource& source, uint32_t start, uint16_t yMin, uint16_t yMax, uint16_t width,
                   uint16_t rowLength, PictureSink& sink);

}  // namespace zirconia
