/*
 * Supplies the optimal parser with prices and writes its tokens. Counts gathered by emit become
 * prices only at the next window start, when winstart calls update.
 */
#include "lzhcx.h"

void lzhmodel::init(int symbols, int scale, int shiftcap) {
  nsym = symbols;
  k = scale;
  cap = shiftcap;
  shift = 9;
  for (int s = 0; s < 256; s++) cnt[s] = s < nsym ? 2 : 0;
  tot = 2 * (uint32_t)nsym;
}

void lzhmodel::update() {
  // The literal model starts at 2 * 256 = 512 = 2^9, so its first update already halves each count
  // from 2 to 1.
  if (tot >= 1u << shift) {
    tot = 0;
    for (int s = 0; s < nsym; s++) {
      // Rounding up keeps a count of 1 from dropping to 0.
      cnt[s] = (uint16_t)((cnt[s] + 1) >> 1);
      tot += cnt[s];
    }
  }
  if (shift < cap) shift++;
  // Totals can pass the table after a long window: clamp at its last entry.
  const uint32_t ti = tot >> k;
  const int32_t top = logtaba[ti < 2048 ? ti : 2048];
  for (int s = 0; s < nsym; s++) {
    const uint32_t ci = (uint32_t)cnt[s] >> k;
    price[s] = ((top - (int32_t)logtaba[ci < 2048 ? ci : 2048]) * 1243) >> 10;
  }
}

void lzhopt::init(const unsigned char *src, uint32_t inlen, lzhwriter *w) {
  in = src;
  wr = w;
  unsigned nb;
  const int nnum = (int)lzhnumsym(inlen + 4, &nb) + 1;
  lit.init(256, 2, 13);
  tok.init(256, 1, 12);
  ofs.init(nnum, 1, 12);
  ml.init(nnum, 1, 12);
  ll.init(nnum, 1, 12);
  // Must equal the starting rec in lzhdec, or repeat codes would name other offsets.
  for (uint32_t &r : emitted.r) r = 1;
}

void lzhopt::emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off) {
  uint32_t d, v;
  if (off < 0) {
    v = (uint32_t)(-1 - off);
    d = emitted.r[v];
    emitted = reppick(emitted, (int)v);
  } else {
    d = (uint32_t)off;
    // Codes 0 to 3 are repeats and 4 is the end token in lzhdec, so new offsets start at 5.
    v = d + 4;
    emitted = push(emitted, d);
  }
  if ((uintptr_t)(s - in) < d) optfatal("lzhcx", (long)d, (long)(s - in));
  // With 9 literals and len 40, lc is 7 with 2 left for ll, and mc is 31 with 38 - 31 = 7 left for
  // ml.
  const uint32_t c = (uint32_t)(s - a), lc = c < 7 ? c : 7, mv = len - 2, mc = mv < 31 ? mv : 31;
  for (const unsigned char *q = a; q < s; q++) lit.add(*q);
  tok.add(lc << 5 | mc);
  if (lc == 7) ll.addnum(c - 7);
  if (mc == 31) ml.addnum(mv - 31);
  ofs.addnum(v);
  lzhwtok(wr, a, s, len, v);
}

int lzhcx(lzparams *p) {
  const uint32_t inlen = (uint32_t)p->inlen;
  if (inlen == 0) return 0;
  if (inlen > trieposmax) return -1;
  lzhwriter wr;
  if (lzhwini(&wr, p->in, inlen, p->out, (uint32_t)p->outlen, 2, 512) < 0) return -1;
  lzhopt f;
  f.init(p->in, inlen, &wr);
  const int r = optparse(&f, p->in, inlen);
  if (r < 0) lzhwfree(&wr);
  return r;
}
