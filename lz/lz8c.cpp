/*
 * Routes each encoder call to a parser by level, with the smallest table sizes choosing between
 * two greedy variants at level 0; the stored pair just checks lengths and copies.
 */
#include "lz8c.h"

#include <cstring>

#include "lz8c0.h"
#include "lz8cx.h"
#include "lzbcx.h"
#include "lzhc0.h"
#include "lzhcx.h"

int lz8c(lzparams *p) {
  switch ((unsigned)p->lev) {
    // The unsigned compare sends a negative hbits to lz8c01: -1 becomes a huge value, not one
    // below 12.
    case 0: return (unsigned)p->hbits <= 12 ? lz8c0(p) : lz8c01(p);
    case 9: return lz8cx(p);
    default: return -1;  // no parser for this level yet: the row fails cleanly
  }
}

int lzbc(lzparams *p) {
  switch ((unsigned)p->lev) {
    case 0: return (unsigned)p->hbits <= 12 ? lzbc0(p) : lzbc01(p);
    case 9: return lzbcx(p);
    default: return -1;
  }
}

int lzhc(lzparams *p) {
  switch ((unsigned)p->lev) {
    case 0: return lzhc0(p);
    case 9: return lzhcx(p);
    default: return -1;
  }
}

int lz0c(lzparams *p) {
  if (p->inlen < 0 || p->inlen > p->outlen) return 0;
  if (p->inlen) std::memcpy(p->out, p->in, (size_t)p->inlen);
  return p->inlen;
}

int lz0d(lzparams *p) {
  if (p->outlen < 0 || p->inlen < p->outlen) return -1;
  if (p->outlen) std::memcpy(p->out, p->in, (size_t)p->outlen);
  return p->inlen;
}
