/* The Wuffs GIF decoder as a benchmark peer: a whole file in memory decoded
 * into an 8-bit indexed frame. Built only when the peer's source is there. */
#ifndef ZC_BENCH_PEERS_WUFFS_GIF_H
#define ZC_BENCH_PEERS_WUFFS_GIF_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes the first frame of `data` into `frame` (`capacity` bytes, which
 * must hold the picture plus 1,024 bytes of palette at its start); 0 when
 * it decoded, negative otherwise. */
int ZcWuffsDecodeGif(const uint8_t* data, size_t size, uint8_t* frame, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
