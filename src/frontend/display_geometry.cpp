// Integer arithmetic throughout: the same sizes come out on every machine.
#include "frontend/display_geometry.h"

#include <algorithm>

namespace frontend {
namespace {

// The width of a picture `height` screen lines high at `aspect`, rounded.
int WidthAt(Aspect aspect, int height) {
  return (height * aspect.across * 2 + aspect.down) / (aspect.down * 2);
}

constexpr int kTextLines = 400;

}  // namespace

Aspect DisplayAspect(int width, int height) {
  if (width * 4 == height * 5) return Aspect{5, 4};
  return Aspect{4, 3};
}

Placement PlacePicture(int width, int height, int areaWidth, int areaHeight) {
  Placement placement;
  if (width <= 0 || height <= 0 || areaWidth <= 0 || areaHeight <= 0) return placement;
  Aspect aspect = DisplayAspect(width, height);
  int factor = areaHeight / height;
  while (factor > 0 && WidthAt(aspect, height * factor) > areaWidth) --factor;
  Box& box = placement.box;
  if (factor > 0) {
    box.height = height * factor;
    box.width = WidthAt(aspect, box.height);
  } else {
    // Smaller than the picture: the largest box of its aspect.
    box.height = std::min(areaHeight, areaWidth * aspect.down / aspect.across);
    box.width = std::min(areaWidth, WidthAt(aspect, box.height));
    box.height = std::max(box.height, 1);
    box.width = std::max(box.width, 1);
  }
  placement.lineFactor = factor;
  box.x = (areaWidth - box.width) / 2;
  box.y = (areaHeight - box.height) / 2;
  return placement;
}

int WideningFactor(int width, int boxWidth) {
  if (width <= 0) return 1;
  return std::max(1, (boxWidth + width - 1) / width);
}

Box PlaceWindow(Box usable, Frame frame, int scale) {
  int roomWidth = std::max(1, usable.width - frame.left - frame.right);
  int roomHeight = std::max(1, usable.height - frame.top - frame.bottom);
  Box client;
  if (scale > 0) {
    client.height = kTextLines * scale;
    client.width = WidthAt(Aspect{}, client.height);
  } else {
    client.height = std::min(roomHeight, roomWidth * 3 / 4);
    client.width = std::min(roomWidth, WidthAt(Aspect{}, client.height));
  }
  client.x = usable.x + frame.left + std::max(0, (roomWidth - client.width) / 2);
  client.y = usable.y + frame.top + std::max(0, (roomHeight - client.height) / 2);
  return client;
}

}  // namespace frontend
