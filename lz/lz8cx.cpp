/*
 * Writes the tokens the optimal parser settles on, with op carrying the write position from each
 * emit to end.
 */
#include "lz8cx.h"

void lz8opt::emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off) {
  op = lz8tok(op, a, (size_t)(s - a), len, (size_t)off);
}

int lz8opt::end(const unsigned char *a, const unsigned char *e) {
  op = lz8end(op, a, (size_t)(e - a), (size_t)(inend - e));
  return (int)(op - out);
}

int lz8cx(lzparams *p) { return optbytes<lz8opt>(p); }
