#pragma once
// The level-2 parse, one template over a small format policy: groups of four
// positions, each with a long-hash and a short-hash candidate; long candidates
// first, short ones only when no long one is taken up, weighed by lzbetter.
// lzb and lzh also search the pending literals for 3-byte matches before a
// choice is written.
//
// A policy P gives:
//   MMIN      the format's minimum match
//   TAIL      the raw tail starts TAIL bytes before the end
//   WINDOW    the largest offset of a candidate (0: none)
//   LZH       lzh's tables: an 8-byte long hash in a table of its own, stores
//             inside a match into both tables, stores after it into the short one
//             (else one table for both hashes, 6-byte long hash)
//   GAP       the gap search with its 3-byte table
//   keep(len, off)  whether a match may be written (the offset limits by length)
// and a writer W as in lzsink.h. The matching limit is end - 32; positions are
// integer offsets from in, so nothing points before the input.
#include <cstddef>
#include <cstdint>

#include "lzchoice.h"
#include "lzprim.h"

// Long hash of lzh: 8 bytes.
inline uint32_t lzhash8(const unsigned char *p, unsigned bits) {
  return ((lzld32(p) ^ lzld32(p + 4)) * LZ_HASHMUL) >> (32 - bits);
}

struct lzmtabs {
  uint32_t *lng, *shrt;  // the same table in lz8 and lzb
  uint32_t *tri;         // 65536 slots, lzb and lzh
};

template <class P, class W>
void lzmulti(const unsigned char *in, size_t n, const lzmtabs &t, unsigned b, W &w) {
  uint32_t *const tl = t.lng, *const ts = t.shrt, *const t3 = t.tri;
  auto hlong = [b](const unsigned char *x) { return P::LZH ? lzhash8(x, b) : lzhash6(x, b); };
  // The first 6 (lzh: 8) bytes compared as one word.
  auto longeq = [](const unsigned char *x, const unsigned char *y) {
    const uint64_t d = lzld64(x) ^ lzld64(y);
    return (P::LZH ? d : d << 16) == 0;
  };
  size_t lit = 0, ip = 1;
  if (n > 33) {
    const size_t limit = n - 32;
    const unsigned char *const lim = in + limit;
    size_t S, L;
    uint32_t O;
    // A verified candidate at q: false when it ends the parse (end cut).
    auto take = [&](size_t q, size_t src) -> bool {
      if (q >= limit) return false;  // it would be cut to nothing
      size_t len = lzfwd(in + q, in + src, lim);
      if (q + len >= limit) {
        // The end cut replaces the group's choice: no gap search, no limits, no stores.
        if (len >= P::MMIN) {
          w.match(in + lit, q - lit, len, q - src);
          lit = q + len;
        }
        return false;
      }
      size_t s = q, cs = src;
      while (s > lit && cs > 0 && in[s - 1] == in[cs - 1]) {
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
      return true;
    };
    while (ip < limit) {
      uint32_t hl[4], hs[4], cl[4], cs[4];
      for (int k = 0; k < 4; k++) {
        hl[k] = hlong(in + ip + k);
        cl[k] = tl[hl[k]];
        lzprefetch(in + cl[k]);
        hs[k] = lzhash4(in + ip + k, b);
        cs[k] = ts[hs[k]];
        lzprefetch(in + cs[k]);
      }
      for (int k = 0; k < 4; k++) tl[hl[k]] = (uint32_t)(ip + k);
      for (int k = 0; k < 4; k++) ts[hs[k]] = (uint32_t)(ip + k);
      S = ip;
      L = 0;
      O = LZ_NOOFS;
      for (int k = 0; k < 4; k++) {
        if (k && cl[k] == cl[k - 1] + 1) continue;
        const size_t q = ip + (size_t)k, src = cl[k];
        if (!longeq(in + q, in + src) || (P::WINDOW && q - src > P::WINDOW)) continue;
        if (!take(q, src)) goto done;
      }
      if (L == 0) {
        for (int k = 0; k < 4; k++) {
          if (k && cs[k] == cs[k - 1] + 1) continue;
          const size_t q = ip + (size_t)k, src = cs[k];
          if (lzld32(in + q) != lzld32(in + src) || (P::WINDOW && q - src > P::WINDOW)) continue;
          if (!take(q, src)) goto done;
        }
      }
      if (L == 0 || !P::keep(L, O)) {
        size_t next = ip + 4;
        if (next >= limit) break;
        const size_t run = next - lit;
        if (run > 127) {
          const size_t k = run / 128 + 1;
          next += k < 16 ? k : 16;
          if (next >= limit) break;
        }
        ip = next;
        continue;
      }
      if constexpr (P::GAP) {
        // 3-byte matches in the pending literals, each cut where the next one or
        // the choice starts.
        size_t g = lit > 0 ? lit : 1;
        while (g + 3 <= S) {
          // The source a few positions on, as a hint only: its slot may still change.
          if (g + 32 + 3 <= S) lzprefetch(in + t3[lzhash3(in + g + 32)]);
          const uint32_t h = lzhash3(in + g);
          const size_t src = t3[h];
          t3[h] = (uint32_t)g;
          if (((lzld32(in + g) ^ lzld32(in + src)) & 0xFFFFFF) == 0 && (!P::WINDOW || g - src <= P::WINDOW)) {
            size_t len = lzfwdfrom(in + g, in + src, 3, S - g);
            size_t s = g, c = src;
            while (c > lit && in[s - 1] == in[c - 1]) {
              s--;
              c--;
              len++;
            }
            if (P::keep(len, (uint32_t)(s - c))) {
              w.match(in + lit, s - lit, len, s - c);
              lit = s + len;
              g = lit;
              continue;
            }
          }
          g++;
        }
        for (int k = 0; k < 4; k++) t3[lzhash3(in + ip + k)] = (uint32_t)(ip + k);
      }
      if constexpr (P::LZH) {
        const size_t e12 = S + (L < 12 ? L : 12);
        for (size_t x = ip; x < e12; x += 2) ts[lzhash4(in + x, b)] = (uint32_t)x;
      }
      const size_t e16 = S + (L < 16 ? L : 16);
      for (size_t x = ip; x < e16; x += 3) tl[hlong(in + x)] = (uint32_t)x;
      w.match(in + lit, S - lit, L, O);
      lit = S + L;
      ip = lit;
      for (size_t x = ip - 4; x < ip; x++) ts[lzhash4(in + x, b)] = (uint32_t)x;
      if constexpr (!P::LZH)
        for (size_t x = ip - 4; x < ip; x++) tl[hlong(in + x)] = (uint32_t)x;
      __builtin_prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(in + ip) + 256));
    }
  }
done:
  const size_t r = n > P::TAIL + 1 ? n - P::TAIL : 1;
  w.finish(in + lit, r - lit, in + r, n - r);
}
