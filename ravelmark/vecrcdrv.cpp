/*
 * Codes a buffer byte by byte with an order-0 model that starts afresh in each call, on both sides
 * alike.
 */
#include "vecrcdrv.h"

#include "vecrc.h"

int vecrcbound(int n) { return (int)sti::acbound((size_t)n); }

int vecrcenc(unsigned char *in, int n, unsigned char *out) {
  vrc_model0 m;
  vrc_model0_init(&m);
  sti::acenc e;
  sti::acinit(&e, out, (size_t)vecrcbound(n));
  for (int i = 0; i < n; i++) vrc_encode0(&e, &m, in[i]);
  return (int)sti::acflush(&e);
}

int vecrcdec(unsigned char *in, int inlen, unsigned char *out, int n) {
  vrc_model0 m;
  vrc_model0_init(&m);
  sti::acdec d;
  sti::acdinit(&d, in, (size_t)inlen);
  for (int i = 0; i < n && !sti::acdover(&d); i++) out[i] = (unsigned char)vrc_decode0(&d, &m);
  // Running past inlen gives -1, even when it happens on the last byte.
  return sti::acdover(&d) ? -1 : (int)d.pos;
}
