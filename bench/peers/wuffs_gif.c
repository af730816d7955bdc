/* The peer's decoder with its GIF, LZW and base modules only, used as its
 * documentation shows: image config, a pixel buffer over caller memory, one
 * frame decoded into it. */
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include "wuffs-v0.4.c"

#include <stdlib.h>

#include "wuffs_gif.h"

static wuffs_gif__decoder decoder;
static uint8_t* work;
static size_t workLength;

int ZcWuffsDecodeGif(const uint8_t* data, size_t size, uint8_t* frame, size_t capacity) {
  wuffs_base__status status = wuffs_gif__decoder__initialize(
      &decoder, sizeof decoder, WUFFS_VERSION, WUFFS_INITIALIZE__LEAVE_INTERNAL_BUFFERS_UNINITIALIZED);
  if (status.repr) return -1;
  wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
  wuffs_base__image_config config = {0};
  status = wuffs_gif__decoder__decode_image_config(&decoder, &config, &source);
  if (status.repr) return -2;
  uint32_t width = wuffs_base__pixel_config__width(&config.pixcfg);
  uint32_t height = wuffs_base__pixel_config__height(&config.pixcfg);
  if ((uint64_t)width * height + 1024 > capacity) return -3;
  wuffs_base__pixel_config__set(&config.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, width, height);
  wuffs_base__pixel_buffer pixels;
  status = wuffs_base__pixel_buffer__set_from_slice(&pixels, &config.pixcfg,
                                                    wuffs_base__make_slice_u8(frame, capacity));
  if (status.repr) return -4;
  size_t needed = (size_t)wuffs_gif__decoder__workbuf_len(&decoder).max_incl;
  if (needed > workLength) {
    free(work);
    work = (uint8_t*)malloc(needed);
    workLength = work ? needed : 0;
    if (!work) return -5;
  }
  status = wuffs_gif__decoder__decode_frame(&decoder, &pixels, &source,
                                            WUFFS_BASE__PIXEL_BLEND__SRC,
                                            wuffs_base__make_slice_u8(work, workLength), NULL);
  return status.repr ? -6 : 0;
}
