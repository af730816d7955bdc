// A smaller (or larger) copy of a picture that comes a row at a time, each
// output pixel the area-weighted mean of the source pixels it covers, the
// aspect kept. It holds one row of sums per output row still open, never
// the picture.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace frontend {

class AreaThumbnail {
 public:
  using RowOut = std::function<bool(const uint8_t* rgb)>;

  // The output height for a source of sourceWidth x sourceHeight made
  // `width` wide: at least 1.
  static int HeightFor(int sourceWidth, int sourceHeight, int width);

  AreaThumbnail(int sourceWidth, int sourceHeight, int width, RowOut out);
  int width() const { return width_; }
  int height() const { return height_; }
  // One source row of sourceWidth * 3 bytes; false when `out` refused a row.
  bool AddRow(const uint8_t* rgb);

 private:
  struct Share {
    int index;
    double weight;
  };
  static std::vector<std::vector<Share>> Shares(int sourceCount, int count);
  bool Emit();

  int sourceWidth_, sourceHeight_, width_, height_;
  RowOut out_;
  std::vector<std::vector<Share>> columnShares_, rowShares_;
  std::vector<double> rowSums_;            // source row reduced to the output width
  std::vector<std::vector<double>> open_;  // by output row - firstOpen_
  std::vector<double> openWeight_;
  int firstOpen_ = 0;
  int sourceRow_ = 0;
  std::vector<uint8_t> line_;
};

}  // namespace frontend
