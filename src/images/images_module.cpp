// The image viewers' module initialisation: every decoder and view back to
// its program-start state.
#include "images/bmp_decoder.h"
#include "images/gif_decoder.h"
#include "images/image_views.h"
#include "images/pcx_decoder.h"
#include "images/view_frame.h"

namespace zirconia {

void InitImagesModule() {
  InitGifModule();
  InitPcxModule();
  InitBmpModule();
  InitGifView();
  InitPcxView();
  InitBmpView();
}

}  // namespace zirconia
