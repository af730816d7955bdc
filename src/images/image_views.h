// The picture views: GIF, PCX and BMP.
#pragma once

#include <string_view>

#include "view/view_contract.h"

namespace zirconia {

// The settings are for text; of the session only the GIF palette is used.
ViewResult ViewGifFile(std::string_view fileName, ViewSession& session);
ViewResult ViewPcxFile(std::string_view fileName, ViewSession& session);
ViewResult ViewBmpFile(std::string_view fileName, ViewSession& session);

}  // namespace zirconia
