// The three picture views, each with its own decoder, sink, palette and device.
#pragma once

#include <string_view>

namespace zirconia {

void ViewGifFile(std::string_view fileName);
void ViewPcxFile(std::string_view fileName);
void ViewBmpFile(std::string_view fileName);

// The decoders' sinks and palettes and the views' devices and origins back
// to their program-start state.
void InitImagesModule();

}  // namespace zirconia
