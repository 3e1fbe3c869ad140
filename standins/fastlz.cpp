/*
 * Wraps the pkn functions with one LZ preset per level and no later stage, so a block becomes an
 * LZ stream or a stored copy.
 */
#include "fastlz.h"

#include "engpack.h"

int fastlz_bound(int length) { return (int)sti::pknbound((size_t)length); }

int fastlz_compress_level(int level, const void *input, int length, void *output) {
  if (length < 0 || (level != 1 && level != 2)) return 0;
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc = level == 1 ? sti::lzcfg{13, 1, 0, 4, 8191} : sti::lzcfg{14, 4, 1, 4, 65535};
  long r = sti::pkncomp((const uint8_t *)input, (size_t)length, (uint8_t *)output,
                        sti::pknbound((size_t)length), &c, nullptr);
  return r < 0 ? 0 : (int)r;
}

int fastlz_decompress(const void *input, int length, void *output, int maxout) {
  if (length < 0 || maxout < 0) return 0;
  size_t n;
  long r = sti::pkndecomp((const uint8_t *)input, (size_t)length, (uint8_t *)output, (size_t)maxout, &n);
  // A result of -1 never equals length, so n is read only when it was set; unused trailing bytes
  // count as damage.
  return r == length ? (int)n : 0;
}
