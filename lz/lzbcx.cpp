/*
 * Turns the optimal parser's choices into lzb tokens and remembers the last offset for repeats.
 * Token sizes here must match the prices in lzbopt, or the parse is no longer optimal.
 */
#include "lzbcx.h"

// The level-9 lzb token: form by offset, match then literal extension, literals.
static unsigned char *lzbxtok(unsigned char *op, const unsigned char *lit, uint32_t nlit, uint32_t len, int32_t off) {
  uint32_t w, mv, esc;
  int size;
  if (off < 0) {
    mv = len - 3;
    esc = 3;
    const uint32_t lc = nlit < 3 ? nlit : 3, mc = mv < 7 ? mv : 7;
    w = mc | 8 | 3 << 4 | lc << 6;
    size = 1;
  } else {
    const uint32_t d = (uint32_t)off;
    if (d <= 1023) {
      // Offset 1000, length 10 and 2 literals give mv 7 and w = 7 + 32 + 64000: two bytes, then an
      // extension because 7 is the escape.
      mv = len - 3;
      esc = 3;
      const uint32_t lc = nlit < 3 ? nlit : 3, mc = mv < 7 ? mv : 7;
      w = mc | lc << 4 | d << 6;
      size = 2;
    } else {
      const uint32_t form = d <= 32767 ? 0 : d <= 8388607 ? 1 : 2;
      mv = len - (form == 0 ? 3 : form == 1 ? 5 : 6);
      esc = 7;
      const uint32_t lc = nlit < 7 ? nlit : 7, mc = mv < 7 ? mv : 7;
      w = mc | 8 | form << 4 | lc << 6 | (d & 0x7FFFFF) << 9;
      size = form == 0 ? 3 : form == 1 ? 4 : 5;
      op[4] = (unsigned char)(d >> 23);
    }
  }
  // Four bytes are stored whatever the size; later output overwrites the surplus.
  lzst32(op, w);
  op += size;
  if (mv >= 7) op = lzputext(op, mv);
  return lzblits(op, lit, nlit, esc);
}

void lzbopt::emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off) {
  // A negative off repeats last, which then stays unchanged.
  const uint32_t d = off < 0 ? last : (uint32_t)off;
  if ((uintptr_t)(s - in) < d) optfatal("lzbcx", (long)d, (long)(s - in));
  last = d;
  op = lzbxtok(op, a, (uint32_t)(s - a), len, off);
}

int lzbopt::end(const unsigned char *a, const unsigned char *e) {
  op = lzbend(op, a, (size_t)(e - a), (size_t)(inend - e));
  return (int)(op - out);
}

int lzbcx(lzparams *p) { return optbytes<lzbopt>(p); }
