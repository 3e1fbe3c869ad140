/*
 * Routes four pairs of coder calls through two helpers that differ only in the entropy stage and
 * one parameter. The stream does not return the block length, so the caller must keep it and pass
 * it back as out_size.
 */
#include "rans_static.h"

#include "engpack.h"

static int rscomp(unsigned char *in, unsigned int n, unsigned char *out, unsigned char *end, int ent, int param) {
  // Checked first because a negative difference would turn into a huge capacity when cast to
  // size_t.
  if (end < out) return -1;
  sti::pkcfg c = {};
  c.ent = ent;
  // One number fills both fields, and ent decides its meaning: the adaptation shift for PK_AC1,
  // the longest code for PK_HUF.
  c.shift = param;
  c.hufmax = param;
  long r = sti::pkcomp(in, n, out, (size_t)(end - out), &c, nullptr);
  return r < 0 ? -1 : (int)r;
}

// Takes no coder settings, which is why the four decoders below share one body. The stream has to
// be used up to its last byte.
static int rsdecomp(unsigned char *in, unsigned int c, unsigned char *out, unsigned int n) {
  long r = sti::pkdecomp(in, c, out, n);
  return r >= 0 && (unsigned long)r == c ? (int)n : -1;
}

int rans_compress_O0(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned char *out_end) {
  return rscomp(in, in_size, out, out_end, sti::PK_HUF, 11);
}
int rans_compress_O1(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned char *out_end) {
  return rscomp(in, in_size, out, out_end, sti::PK_AC1, 4);
}
int rans64_compress_O0(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned char *out_end) {
  return rscomp(in, in_size, out, out_end, sti::PK_HUF, 15);
}
int rans64_compress_O1(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned char *out_end) {
  return rscomp(in, in_size, out, out_end, sti::PK_AC1, 5);
}
int rans_uncompress_O0(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned int out_size) {
  return rsdecomp(in, in_size, out, out_size);
}
int rans_uncompress_O1(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned int out_size) {
  return rsdecomp(in, in_size, out, out_size);
}
int rans64_uncompress_O0(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned int out_size) {
  return rsdecomp(in, in_size, out, out_size);
}
int rans64_uncompress_O1(unsigned char *in, unsigned int in_size, unsigned char *out, unsigned int out_size) {
  return rsdecomp(in, in_size, out, out_size);
}
