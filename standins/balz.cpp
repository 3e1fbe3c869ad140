/*
 * Packs a buffer through the shared engine with LZ and an order-0 coder, and unpacks it with no
 * settings passed in.
 */
#include "balz.h"

#include "engpack.h"

int balz_bound(int n) { return (int)sti::pkbound((size_t)n); }

int balzcompress(unsigned char *in, int n, unsigned char *out, int level) {
  if (n < 0) return -1;
  sti::pkcfg c = {};
  c.lz = true;
  // Any nonzero level takes the deeper search, not just 1.
  c.lzc = level ? sti::lzcfg{20, 64, 1, 4, 1u << 22} : sti::lzcfg{18, 8, 0, 4, 1u << 22};
  c.ent = sti::PK_AC0;
  c.shift = 4;
  return (int)sti::pkcomp(in, (size_t)n, out, sti::pkbound((size_t)n), &c, nullptr);
}

int balzdecompress(unsigned char *in, int c, unsigned char *out, int n) {
  if (c < 0 || n < 0) return -1;
  long r = sti::pkdecomp(in, (size_t)c, out, (size_t)n);
  return r == c ? n : -1;
}
