// The two slots through which a decoder hands a picture to its view: the
// size and palette once, then every row as soon as it is decoded. Each
// decoder module keeps its own slots; its view fills them before decoding.
#pragma once

#include <cstdint>

#include "textscreen/fade.h"

namespace zirconia {

// Rows are numbered 0-65535: a picture may be up to 65535 rows high, and
// rows past the last that damaged data may still produce wrap round.
using PutScanLineSlot = void (*)(const uint8_t* pixels, uint16_t row, uint16_t count);

// The GIF and BMP flavour.
struct ImageSink {
  void (*BeginImage)(uint16_t width, uint16_t height, DacPalette& palette) = nullptr;
  PutScanLineSlot PutScanLine = nullptr;
};

// The PCX flavour: BeginImage answers whether the decoder may go on.
struct PcxImageSink {
  bool (*BeginImage)(uint16_t width, uint16_t height, DacPalette& palette) = nullptr;
  PutScanLineSlot PutScanLine = nullptr;
};

}  // namespace zirconia
