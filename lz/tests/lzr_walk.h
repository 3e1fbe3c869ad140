/*
 * Rebuilds a block's output from two streams: range-coded words read forwards from byte 12, and
 * raw offset bits read backwards from the block's end. The main loop decodes literals, new matches
 * and repeats, and a second loop reads the tail as uniform bytes. Decoding order matters
 * throughout, since range, models, state and repeat offsets all carry over from one item to the
 * next.
 */
#pragma once
// A plain walker over an lzr block for the tests: it decodes bit by bit with no
// fast paths and lists the items as the coder was given them (offset 0 for a
// literal, -1 - i for repeat offset i, else the new offset), with the raw bits
// read from the bit area. It trusts a valid block.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "lzr.h"
#include "lzrc.h"

struct lzrwalk {
  std::vector<lzritem> items;
  std::vector<unsigned char> out;
  uint64_t rawbits = 0;
  uint32_t wordsend = 0;  // where the range coder's words end
};

inline lzrwalk lzrwalkblock(const unsigned char *in, uint32_t inlen, uint32_t outlen) {
  lzrwalk w;
  if (outlen == 0) return w;
  auto word = [&](uint32_t at) {
    uint32_t v = 0;
    if (at + 4 <= inlen) std::memcpy(&v, in + at, 4);
    return v;
  };
  // The length word leaves itself out: a 12-byte block stores 8.
  const uint32_t end = word(0) + 4;
  uint32_t ip = 12, bitat = 0;  // bits read from the end
  uint64_t code = ((uint64_t)word(4) << 32) | word(8), rng = LZR_TOP;
  w.out.push_back((unsigned char)(code / LZR_TOP));
  code %= LZR_TOP;
  auto bit = [&](uint16_t &p) {
    if (rng < (1ull << 32)) {
      rng <<= 32;
      code = (code << 32) | word(ip);
      ip += 4;
    }
    // p is the chance of a 0 out of 16384: from 8448, a 0 raises it by 248 to 8696, a 1 lowers it
    // by 264 to 8184.
    const uint64_t bound = (rng >> 14) * p;
    if (code < bound) {
      rng = bound;
      p += (16384 - p) >> 5;
      return 0u;
    }
    code -= bound;
    rng -= bound;
    p -= p >> 5;
    return 1u;
  };
  auto tree = [&](uint16_t *t, unsigned k) {
    unsigned n = 1;
    while (n < (1u << k)) n = 2 * n + bit(t[n]);
    return n - (1u << k);
  };
  auto rawbit = [&]() {
    const uint32_t byte = end - 1 - bitat / 8;
    const unsigned b = (in[byte] >> (7 - bitat % 8)) & 1;
    bitat++;
    w.rawbits++;
    return b;
  };
  std::unique_ptr<lzrmodels> mp(new lzrmodels);
  lzrmodels &m = *mp;
  lzrmodelsini(&m);
  unsigned st = 0;
  // All 1, so that the first item, at position 1, looks back at byte 0.
  uint32_t rep[4] = {1, 1, 1, 1};
  auto length = [&](unsigned r, unsigned pb) -> uint32_t {
    if (bit(m.len2[r][pb])) return 2;
    // s zeros announce s + 1 bits below a leading 1: length 9 is v = 8, so two zeros, a one, then
    // three 0 bits.
    unsigned s = 0;
    while (!bit(m.lenun[r][s])) s++;
    uint32_t v = 1;
    for (int i = (int)s; i >= 0; i--) v = 2 * v + bit(m.lenbits[s][i]);
    return v + 1;
  };
  while ((int64_t)w.out.size() < (int64_t)outlen - LZR_TAIL) {
    const uint32_t q = (uint32_t)w.out.size();
    const unsigned mb = w.out[q - rep[0]], ctx = w.out[q - 1], pb = q & 3;
    lzritem it{0, 1};
    if (!bit(m.ismatch[st][mb])) {
      unsigned n = 1;
      bool matched = st >= 5;
      for (int i = 7; i >= 0; i--) {
        const unsigned x = (mb >> i) & 1;
        const unsigned b = matched ? bit(m.mlit[mb][x * 256 + n]) : bit(m.lit[ctx][n]);
        // The first bit that differs from mb sends the remaining bits to the plain tree, at the
        // same n.
        if (b != x) matched = false;
        n = 2 * n + b;
      }
      w.out.push_back((unsigned char)n);
      w.items.push_back(it);
      st = st < 4 ? 0 : st < 10 ? st - 3 : st - 6;
      continue;
    }
    if (!bit(m.isrep[st])) {
      it.len = length(st, pb);
      const unsigned c = it.len < 6 ? it.len - 2 : it.len < 12 ? 4 : 5;
      const unsigned slot = tree(m.slot[c], 8);
      uint32_t off = slot;
      if (slot >= 16) {
        // Offset 1000 is slot 63: n = 6, 15 << 6 = 960, then 10 from the tree and two raw 0 bits
        // add 40.
        const unsigned n = slot / 8 - 1;
        uint32_t x = n <= 4 ? tree(m.low[slot], n) : tree(m.low[slot], 4);
        for (unsigned k = 4; k < n; k++) x = 2 * x + rawbit();
        off = ((8 + (slot & 7)) << n) + x;
      }
      it.offset = (int32_t)off;
      rep[3] = rep[2], rep[2] = rep[1], rep[1] = rep[0], rep[0] = off;
      st = st > 6 ? 10 : 7;
    } else if (!bit(m.isrep0[st])) {
      it.offset = -1;
      // A 1 here means a single byte, with the repeat offsets unchanged.
      if (bit(m.rep0long[st][pb])) {
        st = st > 6 ? 11 : 8;
      } else {
        it.len = length(st > 6 ? 12 : 9, pb);
        st = st > 6 ? 12 : 9;
      }
    } else {
      const int i = !bit(m.isrep1) ? 1 : !bit(m.isrep2) ? 2 : 3;
      const uint32_t t = rep[i];
      for (int k = i; k > 0; k--) rep[k] = rep[k - 1];
      rep[0] = t;
      it.offset = -1 - i;
      it.len = length(st > 6 ? 12 : 9, pb);
      st = st > 6 ? 12 : 9;
    }
    // Copying byte by byte lets len exceed the distance: distance 1 repeats the last byte.
    for (uint32_t k = 0; k < it.len; k++) w.out.push_back(w.out[w.out.size() - rep[0]]);
    w.items.push_back(it);
  }
  while (w.out.size() < outlen) {
    rng >>= 8;
    const uint64_t b = code / rng;
    code -= b * rng;
    w.out.push_back((unsigned char)b);
    // The refill follows the byte here, so wordsend also counts a word fetched after the last one.
    if (rng < (1ull << 32)) {
      rng <<= 32;
      code = (code << 32) | word(ip);
      ip += 4;
    }
  }
  w.wordsend = ip;
  return w;
}
