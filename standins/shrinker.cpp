/*
 * Wraps the LZ engine directly, with fixed settings and no recorded length, so the caller must
 * supply the original size when restoring.
 */
#include "shrinker.h"

#include <cstdint>

#include "englz.h"

int shrinker_compress(void *in, void *out, int size) {
  if (size < 32) return -1;
  sti::lzcfg c = {15, 2, 0, 4, 1u << 16};
  // A capacity of size - 1 makes the engine fail on a block that does not shrink.
  long r = sti::lzenc((const uint8_t *)in, (size_t)size, (uint8_t *)out, (size_t)size - 1, &c, nullptr);
  return r < 0 ? -1 : (int)r;
}

int shrinker_decompress_safe(void *in, int insize, void *out, int size) {
  if (insize < 0 || size < 0) return -1;
  long r = sti::lzdec((const uint8_t *)in, (size_t)insize, (uint8_t *)out, (size_t)size);
  return r == insize ? size : -1;
}
