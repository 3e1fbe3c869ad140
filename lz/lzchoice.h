#pragma once
// How the level-1 and level-2 parsers weigh their candidates, and which offsets
// every hash-based LzVexa encoder may write: the ismatch table over offset
// classes, the offset limit tables by length, and the sizing of the tables.
#include <cstddef>
#include <cstdint>

#include "lzprim.h"

// Bit length of x: 0 for 0, else floor(log2 x) + 1.
inline unsigned bsr32(uint32_t x) { return x ? 32u - (unsigned)__builtin_clz(x) : 0u; }

// Offset class: floor(log2 off) / 2, for off >= 1; 0 to 15.
inline unsigned lzofscls(uint32_t off) { return (31u - (unsigned)__builtin_clz(off)) >> 1; }

// The offset of "no choice yet" (class 14): it takes part in the rule like any other.
constexpr uint32_t LZ_NOOFS = 0x3fffffff;

// ismatch[row][col]: the extra length a later candidate of class row needs over
// the current choice of class col. Farther offsets cost more bits, so they must
// bring more bytes; nearer ones may bring fewer.
struct lzismatch {
  unsigned char v[16][16];
};
constexpr lzismatch lzmkismatch() {
  lzismatch t{};
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 16; c++) {
      const int k = r - c;
      t.v[r][c] = (unsigned char)(k <= -4 ? 0 : k <= -2 ? 1 : k == -1 ? 2 : k <= 1 ? 3 : k <= 3 ? 4 : 5);
    }
  return t;
}
inline constexpr lzismatch ismatch = lzmkismatch();

// Whether a candidate (start s, length len, offset off) replaces the current
// choice (S, L, O): ties go to the candidate.
inline bool lzbetter(size_t s, size_t len, uint32_t off, size_t S, size_t L, uint32_t O) {
  const ptrdiff_t gain = ((ptrdiff_t)len - (ptrdiff_t)L) - ((ptrdiff_t)s - (ptrdiff_t)S) + 2;
  return gain >= (ptrdiff_t)ismatch.v[lzofscls(off)][lzofscls(O)];
}

// Offset limits by min(length, 9): a match is written only when its offset is
// below its entry. A short match far back costs more than its literals.
inline constexpr uint32_t lzblimit[10] = {0,        0,        0,        3100,     71680,
                                          16777216, 16777216, 16777216, 16777216, 16777216};
inline constexpr uint32_t lzhlimit[10] = {0,        0,        0,         3072,      524288,
                                          16777216, 16777216, 33554432, 134217728, 2147483647};

inline bool lzoklimit(const uint32_t *lim, size_t len, size_t off) { return off < lim[len < 9 ? len : 9]; }

// Table bits of the level-1 and level-2 parsers: min(hbits, max(17, bit length
// of inlen + 1)) - 2, compared unsigned, and never below 1.
inline unsigned lztabbits(int hbits, uint32_t inlen) {
  unsigned m = bsr32(inlen) + 1;
  if (m < 17) m = 17;
  const unsigned h = (unsigned)hbits < m ? (unsigned)hbits : m;
  return h >= 3 ? h - 2 : 1;
}

// The common length of p and c from len bytes on, 8 bytes at a time, cut to
// room; reads stay below p + room + 8.
inline size_t lzfwdfrom(const unsigned char *p, const unsigned char *c, size_t len, size_t room) {
  while (len < room) {
    const uint64_t x = lzld64(p + len) ^ lzld64(c + len);
    if (x) {
      len += (size_t)__builtin_ctzll(x) >> 3;
      break;
    }
    len += 8;
  }
  return len < room ? len : room;
}

inline void lzprefetch(const unsigned char *p) { __builtin_prefetch(p); }

// Zero-filled hash tables of the level-1 and level-2 parsers. Large ones are
// mapped on 2 MiB pages where the system allows it: their probes land
// anywhere, and small pages would cost a page walk on most of them.
struct lztab {
  uint32_t *p;
  void *base;
  size_t bytes;
};
bool lztabget(lztab *t, size_t slots);
void lztabput(lztab *t);

// K tables got in order, all or none in use (ok()), given back in reverse
// order when the set goes out of scope.
template <int K>
struct lztabs {
  lztab t[K] = {};
  int k = 0;
  explicit lztabs(const size_t (&slots)[K]) {
    while (k < K && lztabget(&t[k], slots[k])) k++;
  }
  ~lztabs() {
    while (k > 0) lztabput(&t[--k]);
  }
  lztabs(const lztabs &) = delete;
  lztabs &operator=(const lztabs &) = delete;
  bool ok() const { return k == K; }
  uint32_t *operator[](int i) const { return t[i].p; }
};
