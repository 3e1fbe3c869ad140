/*
 * Codes bytes bit by bit. Both directions start from kHalf and walk the same contexts, so the
 * decoder meets them in the encoder's order.
 */
#include "rcshdrv.h"

#include "rcsh.h"

int rcshbound(int n) { return (int)sti::acbound((size_t)n); }

int rcshc(unsigned char *in, int n, unsigned char *out) {
  uint16_t p[256];
  for (int i = 0; i < 256; i++) p[i] = sti::kHalf;
  sti::acenc e;
  rcsh_encinit(&e, out, (size_t)rcshbound(n));
  for (int i = 0; i < n; i++) {
    // For 0xA0 ctx runs 1, 3, 6, 13 and so on; p[0] stays unused.
    unsigned ctx = 1;
    for (int b = 7; b >= 0; b--) {
      int bit = (in[i] >> b) & 1;
      rcsh_encbit(&e, p + ctx, bit);
      ctx = ctx * 2 + bit;
    }
  }
  return (int)rcsh_flush(&e);
}

int rcshd(unsigned char *in, int inlen, unsigned char *out, int n) {
  uint16_t p[256];
  for (int i = 0; i < 256; i++) p[i] = sti::kHalf;
  sti::acdec d;
  rcsh_decinit(&d, in, (size_t)inlen);
  for (int i = 0; i < n && !sti::acdover(&d); i++) {
    unsigned ctx = 1;
    for (int b = 0; b < 8; b++) ctx = ctx * 2 + (unsigned)rcsh_decbit(&d, p + ctx);
    // ctx is now 256 plus the byte; the cast drops the leading 1.
    out[i] = (unsigned char)ctx;
  }
  return sti::acdover(&d) ? -1 : (int)d.pos;
}
