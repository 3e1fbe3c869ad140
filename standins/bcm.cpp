/*
 * Sets up the shared packer for a Burrows-Wheeler pass and an order-1 coder, and unpacks with no
 * settings passed in.
 */
#include "bcm.h"

#include "engpack.h"

int bcm_bound(int n) { return (int)sti::pkbound((size_t)n); }

int bcmcompress(unsigned char *in, int n, unsigned char *out) {
  if (n < 0) return -1;
  sti::pkcfg c = {};
  c.bwt = true;
  c.ent = sti::PK_AC1;
  c.shift = 5;
  return (int)sti::pkcomp(in, (size_t)n, out, sti::pkbound((size_t)n), &c, nullptr);
}

int bcmdecompress(unsigned char *in, int c, unsigned char *out, int n) {
  if (c < 0 || n < 0) return -1;
  long r = sti::pkdecomp(in, (size_t)c, out, (size_t)n);
  // Input left over gives -1 as well.
  return r == c ? n : -1;
}
