#pragma once
// The lzr format's models, shared by its encoder and decoder: 14-bit adaptive
// probabilities of a 0 bit under a 13-state machine.
#include <algorithm>
#include <cstdint>

constexpr unsigned LZR_PBITS = 14;
constexpr unsigned LZR_PONE = 1u << LZR_PBITS;
constexpr unsigned LZR_PSHIFT = 5;
constexpr uint64_t LZR_TOP = (1ull << 56) - 1;  // starting range; the first byte rides in the code
constexpr int LZR_TAIL = 15;                     // the last bytes of a block are uniform bytes
constexpr unsigned LZR_NSTATE = 13;

struct lzrmodels {
  uint16_t ismatch[LZR_NSTATE][256];  // state, byte at distance rep0
  uint16_t isrep[LZR_NSTATE];
  uint16_t isrep0[LZR_NSTATE];
  uint16_t isrep1, isrep2;
  uint16_t rep0long[LZR_NSTATE][4];  // state, position & 3; 1 is a short repeat
  uint16_t len2[LZR_NSTATE][4];      // length row, position & 3; 1 is length 2
  uint16_t lenun[LZR_NSTATE][32];    // length row, zeros so far
  uint16_t lenbits[32][32];          // zero count, bit position
  uint16_t slot[6][256];             // length context, 8-bit tree
  uint16_t low[256][16];             // slot, tree of up to 16 leaves
  uint16_t lit[256][256];            // previous byte, 8-bit tree
  uint16_t mlit[256][512];           // byte at distance rep0, match bit * 256 + node
};

template <class T>
inline void lzrfill(T &a, uint16_t v) {
  uint16_t *p = reinterpret_cast<uint16_t *>(&a);
  std::fill(p, p + sizeof(a) / sizeof(uint16_t), v);
}

// Every probability is 8192 after one update for a 0 bit, except is-rep1 and
// is-rep2, which start at 8192 itself.
constexpr uint16_t LZR_P0 = (uint16_t)(LZR_PONE / 2 + ((LZR_PONE - LZR_PONE / 2) >> LZR_PSHIFT));

// All models but the two literal tables, which take most of the room.
inline void lzrmodelsinismall(lzrmodels *m) {
  const uint16_t p0 = LZR_P0;
  lzrfill(m->ismatch, p0);
  lzrfill(m->isrep, p0);
  lzrfill(m->isrep0, p0);
  m->isrep1 = m->isrep2 = (uint16_t)(LZR_PONE / 2);
  lzrfill(m->rep0long, p0);
  lzrfill(m->len2, p0);
  lzrfill(m->lenun, p0);
  lzrfill(m->lenbits, p0);
  lzrfill(m->slot, p0);
  lzrfill(m->low, p0);
}

inline void lzrmodelsini(lzrmodels *m) {
  lzrmodelsinismall(m);
  lzrfill(m->lit, LZR_P0);
  lzrfill(m->mlit, LZR_P0);
}

inline unsigned lzrlitstate(unsigned s) { return s < 4 ? 0 : s < 10 ? s - 3 : s - 6; }
inline unsigned lzrmatchstate(unsigned s) { return s > 6 ? 10 : 7; }
inline unsigned lzrshortstate(unsigned s) { return s > 6 ? 11 : 8; }
inline unsigned lzrrepstate(unsigned s) { return s > 6 ? 12 : 9; }

// Offset-slot context of a new match's length.
inline unsigned lzrlenctx(uint64_t len) { return len < 6 ? (unsigned)len - 2 : len < 12 ? 4 : 5; }
