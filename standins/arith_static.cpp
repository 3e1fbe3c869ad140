/*
 * Passes blocks to the shared packer with an order-0 entropy setting; the output buffer must have
 * the size arith_bound gives.
 */
#include "arith_static.h"

#include "engpack.h"

unsigned int arith_bound(unsigned int in_size) { return (unsigned int)sti::pkbound(in_size); }

unsigned char *arith_compress_O0(unsigned char *in, unsigned int in_size, unsigned int *out_size, unsigned char *out) {
  sti::pkcfg c = {};
  c.ent = sti::PK_AC0;
  c.shift = 5;
  long r = sti::pkcomp(in, in_size, out, arith_bound(in_size), &c, nullptr);
  if (r < 0) return nullptr;
  *out_size = (unsigned int)r;
  return out;
}

unsigned char *arith_uncompress_O0(unsigned char *in, unsigned int in_size, unsigned int *out_size,
                                   unsigned char *out) {
  long r = sti::pkdecomp(in, in_size, out, *out_size);
  // The sign is tested before the cast, and a count other than in_size also gives NULL.
  return r >= 0 && (unsigned long)r == in_size ? out : nullptr;
}
