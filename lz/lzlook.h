#pragma once
// The level-1 parse, one template over a small format policy: each step probes
// three consecutive positions in one hash table, measures and extends backward
// what each offers, and keeps the candidate that lzbetter prefers.
//
// A policy P gives:
//   TAIL      the raw tail starts TAIL bytes before the end
//   WINDOW    the largest offset of a candidate (0: none)
//   keep(len, off)  whether a choice may be written (the offset limits by length)
//   STOREIN   positions p, p + 2, ... below S + min(L, 12) stored when a match is written
//   STOREEND  positions e - 3, e - 2, e - 1 stored after the match ending at e
// and a writer W as in lzsink.h. The matching limit is end - 32; positions are
// integer offsets from in, so nothing points before the input.
#include <cstddef>
#include <cstdint>

#include "lzchoice.h"
#include "lzprim.h"

template <class P, class W>
void lzlook(const unsigned char *in, size_t n, uint32_t *tab, unsigned b, W &w) {
  constexpr size_t MMIN = 4;
  size_t anchor = 0, p = 1;
  if (n > 33) {
    const size_t limit = n - 32;
    const unsigned char *const lim = in + limit;
    while (p < limit) {
      // All three reads before any store: the step's own positions are no candidates.
      const uint32_t h[3] = {lzhash4(in + p, b), lzhash4(in + p + 1, b), lzhash4(in + p + 2, b)};
      const uint32_t c[3] = {tab[h[0]], tab[h[1]], tab[h[2]]};
      lzprefetch(in + c[0]);
      lzprefetch(in + c[1]);
      lzprefetch(in + c[2]);
      tab[h[0]] = (uint32_t)p;
      tab[h[1]] = (uint32_t)(p + 1);
      tab[h[2]] = (uint32_t)(p + 2);
      size_t S = p, L = 0;
      uint32_t O = LZ_NOOFS;
      for (int k = 0; k < 3; k++) {
        // A slot one past the previous one names the continuation of its match.
        if (k && c[k] == c[k - 1] + 1) continue;
        const size_t q = p + (size_t)k, src = c[k];
        if (lzld32(in + src) != lzld32(in + q) || (P::WINDOW && q - src > P::WINDOW)) continue;
        if (q >= limit) goto done;  // it would be cut to nothing: the parse ends here
        size_t len = lzfwd(in + q, in + src, lim);
        if (q + len >= limit) {
          // The end cut replaces the step's choice, and is written whatever its offset.
          if (len >= MMIN) {
            w.match(in + anchor, q - anchor, len, q - src);
            anchor = q + len;
          }
          goto done;
        }
        size_t s = q, cs = src;
        while (s > anchor && cs > 0 && in[s - 1] == in[cs - 1]) {
          s--;
          cs--;
          len++;
        }
        const uint32_t off = (uint32_t)(q - src);
        if (lzbetter(s, len, off, S, L, O)) {
          S = s;
          L = len;
          O = off;
        }
      }
      if (L == 0 || !P::keep(L, O)) {
        size_t next = p + 3;
        if (next >= limit) break;
        const size_t run = next - anchor;
        if (run > 127) {
          const size_t k = run / 128 + 1;
          next += k < 16 ? k : 16;
          if (next >= limit) break;
        }
        p = next;
        continue;
      }
      if (P::STOREIN) {
        const size_t e = S + (L < 12 ? L : 12);
        for (size_t x = p; x < e; x += 2) tab[lzhash4(in + x, b)] = (uint32_t)x;
      }
      w.match(in + anchor, S - anchor, L, O);
      anchor = S + L;
      if (P::STOREEND)
        for (size_t x = anchor - 3; x < anchor; x++) tab[lzhash4(in + x, b)] = (uint32_t)x;
      __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(in + anchor) + 256));
      p = anchor;
    }
  }
done:
  const size_t r = n > P::TAIL + 1 ? n - P::TAIL : 1;
  w.finish(in + anchor, r - anchor, in + r, n - r);
}
