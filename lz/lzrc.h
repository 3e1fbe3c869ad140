#pragma once
// lzr encoder side: the range coder, the bit area and the coding of items into
// an lzr block.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lzparams.h"
#include "lzr.h"

// The coder of one block. Range-coder words go up from out + 4; the bit area's
// 64-bit words go down from out + cap and follow the last word once the block is
// finished. A store that would cross into the other area is not made: it sets
// over, and the block fails when it is finished.
struct lzrenc {
  lzrmodels m;
  uint64_t low, rng;
  unsigned char *out;
  size_t wpos;  // next word
  size_t bpos;  // lowest byte of the bit area stored
  size_t cap;
  uint64_t bb;  // bit-area bits not yet stored, from the top
  unsigned bn;
  int over;
  unsigned state;  // coder state and repeat offsets after the items coded
  uint32_t rep[4];
};

// One item: offset 0 is a literal (len 1), -1 - i repeat offset i (i = 0 with
// len 1 is the short repeat), any other value a new match at that offset.
struct lzritem {
  int32_t offset;
  uint32_t len;
};

// Starts a block whose first byte is b0.
void lzrcini(lzrenc *e, unsigned char *out, size_t cap, unsigned b0);

inline void lzrcword(lzrenc *e, uint32_t w) {
  if (e->wpos + 4 <= e->bpos) {
    std::memcpy(e->out + e->wpos, &w, 4);
    e->wpos += 4;
  } else {
    e->over = 1;
  }
}

// A carry out of low adds 1 to the words already written.
inline void lzrccarry(lzrenc *e) {
  for (size_t k = e->wpos; k > 4;) {
    k -= 4;
    uint32_t w;
    std::memcpy(&w, e->out + k, 4);
    w++;
    std::memcpy(e->out + k, &w, 4);
    if (w) break;
  }
}

inline void lzrcnorm(lzrenc *e) {
  if (e->rng < (1ull << 32)) {
    lzrcword(e, (uint32_t)(e->low >> 32));
    e->low <<= 32;
    e->rng <<= 32;
  }
}

inline void lzrcadd(lzrenc *e, uint64_t v) {
  const uint64_t l = e->low + v;
  if (l < e->low) lzrccarry(e);
  e->low = l;
}

inline void lzrcbit(lzrenc *e, uint16_t *p, unsigned b) {
  lzrcnorm(e);
  const unsigned pr = *p;
  const uint64_t bound = (e->rng >> LZR_PBITS) * pr;
  if (!b) {
    e->rng = bound;
    *p = (uint16_t)(pr + ((LZR_PONE - pr) >> LZR_PSHIFT));
  } else {
    lzrcadd(e, bound);
    e->rng -= bound;
    *p = (uint16_t)(pr - (pr >> LZR_PSHIFT));
  }
}

// The k low bits of v, most significant first, through a tree of 2^k leaves.
inline void lzrctree(lzrenc *e, uint16_t *t, unsigned k, unsigned v) {
  unsigned node = 1;
  for (unsigned i = k; i-- > 0;) {
    const unsigned b = (v >> i) & 1;
    lzrcbit(e, &t[node], b);
    node = 2 * node + b;
  }
}

// A uniform byte of the tail.
inline void lzrcbyte(lzrenc *e, unsigned c) {
  e->rng >>= 8;
  lzrcadd(e, (uint64_t)c * e->rng);
  lzrcnorm(e);
}

// The bit word down from the end of the buffer, or the overflow mark when it
// would meet the range-coded words; the word starts empty again.
inline void lzrcbitword(lzrenc *e) {
  if (e->bpos >= e->wpos + 8) {
    e->bpos -= 8;
    std::memcpy(e->out + e->bpos, &e->bb, 8);
  } else {
    e->over = 1;
  }
  e->bb = 0;
  e->bn = 0;
}

// The k (at most 32) low bits of v into the bit area, most significant first.
inline void lzrcraw(lzrenc *e, uint32_t v, unsigned k) {
  for (unsigned i = k; i-- > 0;) {
    e->bb |= (uint64_t)((v >> i) & 1) << (63 - e->bn);
    if (++e->bn == 64) lzrcbitword(e);
  }
}

// Codes the item at in + pos (pos at least 1) and moves the state and the
// repeat offsets on as the decoder will.
void lzrcitem(lzrenc *e, const unsigned char *in, size_t pos, int32_t offset, uint32_t len);

// Flushes the coder, stores the bit area after the last word and the length
// word, and returns the block's length. When the words and the bit area met,
// prints "Fatal: output buffer too small" and ends the process with status -1.
int lzrcend(lzrenc *e);

// Codes the block in[0..inlen): its first byte, the items in order from
// position 1 and the remaining bytes as the uniform tail. The items must end
// at or after inlen - 15 and none may start there (for inlen up to 16 there
// are none). Returns the block's length, 0 for an empty input, or -1 when the
// items do not fit these rules or memory is short.
int lzrcblock(const unsigned char *in, uint32_t inlen, const lzritem *it, size_t nit, unsigned char *out, size_t cap);

// The family entry: level 9 is the optimal encoder, the only lzr encoder; any
// other level returns -1.
int lzrc(lzparams *p);
