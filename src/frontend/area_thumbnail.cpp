// AreaThumbnail; see area_thumbnail.h.
#include "frontend/area_thumbnail.h"

#include <algorithm>
#include <cmath>

namespace frontend {

int AreaThumbnail::HeightFor(int sourceWidth, int sourceHeight, int width) {
  const double height = static_cast<double>(sourceHeight) * width / sourceWidth;
  return std::max(1, static_cast<int>(std::lround(height)));
}

// For each source index, the output indices its span [i, i+1) * scale
// overlaps and by how much.
std::vector<std::vector<AreaThumbnail::Share>> AreaThumbnail::Shares(int sourceCount, int count) {
  std::vector<std::vector<Share>> shares(static_cast<std::size_t>(sourceCount));
  const double scale = static_cast<double>(count) / sourceCount;
  for (int i = 0; i < sourceCount; ++i) {
    const double start = i * scale;
    const double end = (i + 1) * scale;
    for (int o = static_cast<int>(start); o < count && o < end; ++o) {
      const double overlap = std::min(end, o + 1.0) - std::max(start, static_cast<double>(o));
      if (overlap > 0) shares[static_cast<std::size_t>(i)].push_back({o, overlap});
    }
  }
  return shares;
}

AreaThumbnail::AreaThumbnail(int sourceWidth, int sourceHeight, int width, RowOut out)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      width_(width),
      height_(HeightFor(sourceWidth, sourceHeight, width)),
      out_(std::move(out)),
      columnShares_(Shares(sourceWidth, width)),
      rowShares_(Shares(sourceHeight, height_)),
      rowSums_(static_cast<std::size_t>(width) * 3),
      line_(static_cast<std::size_t>(width) * 3) {}

bool AreaThumbnail::AddRow(const uint8_t* rgb) {
  if (sourceRow_ >= sourceHeight_) return true;
  std::fill(rowSums_.begin(), rowSums_.end(), 0.0);
  for (int x = 0; x < sourceWidth_; ++x) {
    const uint8_t* pixel = rgb + static_cast<std::size_t>(x) * 3;
    for (const Share& share : columnShares_[static_cast<std::size_t>(x)]) {
      double* sum = &rowSums_[static_cast<std::size_t>(share.index) * 3];
      sum[0] += pixel[0] * share.weight;
      sum[1] += pixel[1] * share.weight;
      sum[2] += pixel[2] * share.weight;
    }
  }
  for (const Share& share : rowShares_[static_cast<std::size_t>(sourceRow_)]) {
    const std::size_t slot = static_cast<std::size_t>(share.index - firstOpen_);
    while (open_.size() <= slot) {
      open_.emplace_back(rowSums_.size(), 0.0);
      openWeight_.push_back(0.0);
    }
    for (std::size_t i = 0; i < rowSums_.size(); ++i) open_[slot][i] += rowSums_[i] * share.weight;
    openWeight_[slot] += share.weight;
  }
  ++sourceRow_;
  // Output rows that no later source row reaches are done.
  const double reached = static_cast<double>(sourceRow_) * height_ / sourceHeight_;
  while (!open_.empty() && (firstOpen_ + 1 <= reached + 1e-9 || sourceRow_ == sourceHeight_)) {
    if (!Emit()) return false;
    open_.erase(open_.begin());
    openWeight_.erase(openWeight_.begin());
    ++firstOpen_;
  }
  return true;
}

// Source columns tile each output column exactly, so its weight across is
// one; down it is what the open row gathered.
bool AreaThumbnail::Emit() {
  const std::vector<double>& sums = open_.front();
  const double rowWeight = openWeight_.front();
  for (std::size_t i = 0; i < line_.size(); ++i) {
    const double value = sums[i] / rowWeight;
    line_[i] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  }
  return out_(line_.data());
}

}  // namespace frontend
