// The mode's picture brought to its box in the window, on the CPU, each
// window pixel written once. It looks as the two steps it stands for would
// make it: the picture widened and heightened by whole factors with sharp
// pixels, then a smooth (two-tap linear) scale of that to the box, or, when
// the box is a whole multiple both ways, the sharp widening alone. Columns
// and rows are mapped once per size, and a window line that shows the same
// scan line as the one above it is a copy of it.
//
// Pure arithmetic, without SDL, so that it can be tested on its own.
#pragma once

#include <cstdint>
#include <vector>

namespace frontend {

class PictureScaler {
 public:
  // Maps a `width` x `height` picture widened by `across` and heightened by
  // `down` onto `boxWidth` x `boxHeight`; `smooth` false: the box is a whole
  // multiple and the pixels stay sharp.
  void Configure(int width, int height, int across, int down, int boxWidth, int boxHeight,
                 bool smooth);
  // Writes the box from `source` (width * height pixels, 0x00RRGGBB) to
  // `out`, whose lines are `pitch` pixels apart.
  void Scale(const uint32_t* source, uint32_t* out, int pitch);

  int boxWidth() const { return static_cast<int>(columns_.size()); }
  int boxHeight() const { return static_cast<int>(rows_.size()); }

  // Where one output position samples: `first` and `second` in the source,
  // `weight` the share of `second` out of 256.
  struct Tap {
    int first = 0;
    int second = 0;
    uint32_t weight = 0;
    friend bool operator==(const Tap&, const Tap&) = default;
  };
  // The taps of `outSize` positions over `size` source positions each
  // repeated `factor` times.
  static std::vector<Tap> Taps(int size, int factor, int outSize, bool smooth);

 private:
  void ScaleLine(const uint32_t* in, uint32_t* out) const;

  int width_ = 0;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<uint64_t> columnWeights_;
  std::vector<uint32_t> lineA_;  // two source lines scaled across, for rows between them
  std::vector<uint32_t> lineB_;
};

}  // namespace frontend
