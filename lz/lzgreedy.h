#pragma once
// The level-0 parse, one template over a small format policy: one hash probe
// per position, the first verified candidate taken, positions skipped faster
// the longer no match turns up.
//
// A policy P gives:
//   MARGIN  the matching limit is end - MARGIN
//   TAIL    the raw tail starts TAIL bytes before the end (or at p if later)
//   WINDOW  the largest offset taken (0: no window check)
//   AFTER   positions p0 + 1 .. p0 + AFTER inserted after a match found at p0
//   BEFORE  positions e - BEFORE .. e - 1 inserted after the match ending at e
//   accept(len, off)  whether an extended match is taken (else p moves on by one)
// and a writer W:
//   match(lit, nlit, len, off)     a token: nlit literals, then the match
//   finish(lit, nlit, tail, ntail) the end marker with the last literals, then the raw tail
// Positions are integer offsets from in, so nothing points before the input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lzprim.h"

template <class P, class W>
void lzgreedy(const unsigned char *in, size_t n, uint32_t *tab, unsigned hbits, W &w) {
  std::memset(tab, 0, sizeof(uint32_t) << hbits);
  size_t anchor = 0, p = 1;
  if (n > P::MARGIN + 1) {
    const size_t limit = n - P::MARGIN;
    const unsigned char *const lim = in + limit;
    for (;;) {
      const uint32_t h = lzhash4(in + p, hbits);
      size_t c = tab[h];
      tab[h] = (uint32_t)p;  // every probed position is stored, match or not
      if (lzld32(in + c) == lzld32(in + p) && (P::WINDOW == 0 || p - c <= P::WINDOW)) {
        size_t len = lzfwd(in + p, in + c, lim);
        if (p + len >= limit) {
          // A match cut at the limit ends the parse, without backward extension.
          if (len >= 4) {
            w.match(in + anchor, p - anchor, len, p - c);
            anchor = p + len;
          }
          break;
        }
        const size_t p0 = p;
        size_t s = p;
        while (c > 0 && s > anchor && in[s - 1] == in[c - 1]) {
          s--;
          c--;
          len++;
        }
        if (!P::accept(len, s - c)) {
          p = p0 + 1;
          continue;
        }
        for (size_t k = 1; k <= P::AFTER; k++) tab[lzhash4(in + p0 + k, hbits)] = (uint32_t)(p0 + k);
        w.match(in + anchor, s - anchor, len, s - c);
        const size_t e = s + len;
        anchor = e;
        for (size_t k = P::BEFORE; k >= 1; k--) tab[lzhash4(in + e - k, hbits)] = (uint32_t)(e - k);
        __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(in + e) + 256));
        p = e;
        continue;
      }
      const size_t x = p + 1 - anchor;
      if (x <= 127) {
        p += 1;
      } else {
        const size_t k = (x >> 7) + 1;
        p += 1 + (k < 16 ? k : 16);
      }
      if (p >= limit) break;
    }
  }
  const size_t ts0 = n > P::TAIL ? n - P::TAIL : 0;
  const size_t ts = p > ts0 ? p : ts0;
  w.finish(in + anchor, ts - anchor, in + ts, n - ts);
}
