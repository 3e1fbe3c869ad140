/*
 * Compresses by hash chains and a cost-based parse, and decodes the result. For each segment the
 * encoder records the longest match found at every position, walks backwards to keep or drop each
 * one, then writes the survivors forwards; the three passes share the rec array and must run in
 * that order. Positions and distances count from the segment start on both sides.
 */
#include "lzss.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t SEG = 33554432;  // 32 MiB
// One head per 3-byte value, so a chain never mixes contexts.
constexpr size_t HEADS = size_t{1} << 24;
constexpr size_t WINDOW = 262144;
constexpr size_t MAXLEN = 66;
constexpr size_t PAD = 1027;  // the context word and the quick reject may look past the segment

// A len of 2 means no match; cost is the bits from this position to the segment's end.
struct rec {
  int32_t len, dist, cost;  // dist is the distance - 1
};

inline uint32_t context(const unsigned char *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v & 0xFFFFFF;
}

// Equal bytes at a and b, at most max; compares words while they fit.
inline size_t common(const unsigned char *a, const unsigned char *b, size_t max) {
  size_t len = 0;
  while (len + 8 <= max) {
    uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    // On a little-endian machine the lowest differing bit lies in the first unequal byte: an xor
    // of 0x10000 has 16 trailing zeros, so 2 more bytes agree.
    if (x != y) return len + ((size_t)__builtin_ctzll(x ^ y) >> 3);
    len += 8;
  }
  while (len < max && a[len] == b[len]) len++;
  return len;
}

void findmatches(const unsigned char *w, size_t n, uint32_t *head, uint32_t *prev, rec *r, unsigned budget) {
  prev[0] = 0;
  for (size_t i = 0; i < n; i++) {
    const size_t limit = n < i + MAXLEN ? n : i + MAXLEN;
    const uint32_t ctx = context(w + i);
    // Position 0 doubles as the end of a chain, so it is never a candidate.
    const size_t c = head[ctx];
    size_t best = 2, dist = 0;
    if (c != 0 && i - c <= WINDOW) {
      size_t cand = c;
      unsigned left = budget;
      for (;;) {
        // A candidate that differs at offset best cannot beat best, so the full comparison is
        // skipped.
        if (w[cand + best] == w[i + best]) {
          const size_t len = common(w + cand, w + i, limit - i);
          // Chains run from near to far; the strict test keeps the nearest of equally long
          // matches.
          if (len > best) {
            best = len;
            dist = i - cand;
            if (i + best >= limit) break;
          }
        }
        cand = prev[cand];
        if (cand == 0 || left-- == 0 || i - cand > WINDOW) break;
      }
    }
    r[i].len = (int32_t)best;
    r[i].dist = best > 2 ? (int32_t)(dist - 1) : 0;
    prev[i] = head[ctx];
    head[ctx] = (uint32_t)i;
  }
}

// Backward pass: a literal costs 9 bits, a match 25; ties go to the match.
void choose(size_t n, rec *r) {
  r[n - 1].cost = 0;
  // Position 0 needs no cost: nothing precedes it, so it is a literal.
  for (size_t i = n - 1; i-- > 1;) {
    const int32_t lit = 9 + r[i + 1].cost;
    const size_t L = (size_t)r[i].len;
    if (L > 2) {
      const int32_t m = 25 + (i + L >= n ? 0 : r[i + L].cost);
      if (m <= lit) {
        r[i].cost = m;
        continue;
      }
      // Tells emit to write a literal here. Only the full length was weighed, not shorter cuts of
      // the match.
      r[i].len = 2;
    }
    r[i].cost = lit;
  }
}

unsigned char *emit(const unsigned char *w, size_t n, const rec *r, unsigned char *op) {
  unsigned char *flag = nullptr;
  unsigned k = 0;
  for (size_t i = 0; i < n;) {
    if (k == 0) {
      flag = op++;
      *flag = 0;
    }
    const size_t L = (size_t)r[i].len;
    if (L > 2) {
      const uint32_t d = (uint32_t)r[i].dist;
      *flag |= (unsigned char)(1u << k);
      // Length 5 at distance 1002 has d = 1001 and gives the bytes 66, 250, 0: 2 | 1 << 6, then
      // 1001 >> 2, then 1001 >> 10.
      op[0] = (unsigned char)((L - 3) | (d & 3) << 6);
      op[1] = (unsigned char)(d >> 2);
      op[2] = (unsigned char)(d >> 10);
      op += 3;
      i += L;
    } else {
      *op++ = w[i++];
    }
    k = (k + 1) & 7;
  }
  return op;
}

}  // namespace

int lzss_encode(const unsigned char *in, int inlen, unsigned char *out, int depthflag) {
  if (inlen <= 0) return 0;
  const size_t total = (size_t)inlen, most = total < SEG ? total : SEG;
  uint32_t *head = (uint32_t *)std::malloc(HEADS * sizeof(uint32_t));
  uint32_t *prev = (uint32_t *)std::malloc(most * sizeof(uint32_t));
  rec *r = (rec *)std::malloc(most * sizeof(rec));
  unsigned char *w = (unsigned char *)std::malloc(most + PAD);
  if (!head || !prev || !r || !w) {
    std::free(head);
    std::free(prev);
    std::free(r);
    std::free(w);
    return -1;
  }
  const unsigned budget = depthflag ? 16383 : 3;
  unsigned char *op = out;
  for (size_t pos = 0; pos < total; pos += SEG) {
    const size_t n = total - pos < SEG ? total - pos : SEG;
    std::memcpy(w, in + pos, n);
    // Gives reads past the segment defined bytes; limit keeps match lengths out of the padding.
    std::memset(w + n, 0, PAD);
    // Old heads would point into the previous segment; prev needs no clearing, as each entry is
    // written before a chain can reach it.
    std::memset(head, 0, HEADS * sizeof(uint32_t));
    findmatches(w, n, head, prev, r, budget);
    choose(n, r);
    op = emit(w, n, r, op);
  }
  std::free(head);
  std::free(prev);
  std::free(r);
  std::free(w);
  return (int)(op - out);
}

int lzss_decode(const unsigned char *in, int inlen, unsigned char *out, int outlen) {
  if (inlen < 0 || outlen < 0) return -1;
  const unsigned char *ip = in, *const iend = in + inlen;
  for (size_t pos = 0; pos < (size_t)outlen; pos += SEG) {
    const size_t n = (size_t)outlen - pos < SEG ? (size_t)outlen - pos : SEG;
    unsigned char *const seg = out + pos;
    unsigned flags = 1;  // the sentinel bit alone: read a flag byte first
    for (size_t o = 0; o < n;) {
      if (flags == 1) {
        if (ip >= iend) return -1;
        // Bit 8 moves down with each item and leaves exactly 1 after eight, which calls for the
        // next flag byte.
        flags = *ip++ | 0x100u;
      }
      if (flags & 1) {
        if (iend - ip < 3) return -1;
        const size_t len = (size_t)(ip[0] & 63) + 3;
        const size_t d = ((size_t)(ip[0] >> 6) | (size_t)ip[1] << 2 | (size_t)ip[2] << 10) + 1;
        ip += 3;
        if (d > o || len > n - o) return -1;
        // Copies bytewise because source and target may overlap: distance 1 repeats the last byte
        // len times.
        for (size_t k = 0; k < len; k++, o++) seg[o] = seg[o - d];
      } else {
        if (ip >= iend) return -1;
        seg[o++] = *ip++;
      }
      flags >>= 1;
    }
  }
  return outlen;
}
