#include "brieflz.h"

#include <cstdint>

#include "engpack.h"

// The hash table grows with the block, so blz_pack and blz_workmem_size
// must agree on its size for any block up to the one the memory was sized for.
static int blzbits(unsigned long n) {
  int b = 10;
  while (b < 17 && (1ul << b) < n) b++;
  return b;
}

static sti::pkcfg blzcfg(unsigned long n) {
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc = {blzbits(n), 1, 0, 4, 1u << 20};
  return c;
}

long blz_workmem_size(long length) {
  if (length < 0) return -1;
  return (long)sti::lzworksize(blzbits((unsigned long)length));
}

unsigned long blz_max_packed_size(unsigned long src_size) { return sti::pkbound(src_size); }

unsigned long blz_pack(const void *src, void *dst, unsigned long src_size, void *workmem) {
  if (!workmem) return BLZ_ERROR;
  sti::pkcfg c = blzcfg(src_size);
  long r = sti::pkcomp((const uint8_t *)src, src_size, (uint8_t *)dst, blz_max_packed_size(src_size), &c,
                       (uint32_t *)workmem);
  return r < 0 ? BLZ_ERROR : (unsigned long)r;
}

unsigned long blz_depack_safe(const void *src, unsigned long src_size, void *dst, unsigned long depacked_size) {
  long r = sti::pkdecomp((const uint8_t *)src, src_size, (uint8_t *)dst, depacked_size);
  return r < 0 || (unsigned long)r != src_size ? BLZ_ERROR : depacked_size;
}
