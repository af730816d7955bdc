// The browser front end's run: the program on a machine in the page, run
// again in the directory the user drops, or again once it has ended.
#pragma once

#include <functional>

#include "frontend/options.h"

namespace frontend {

// Never returns while the page is open.
int RunBrowser(const FrontendOptions& options, const std::function<void()>& program);

}  // namespace frontend
