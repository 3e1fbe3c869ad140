#pragma once
// The optimal lz8 encoder: the shared optimal parser with costs in output
// bytes, writing the lz8 stream.
#include <cstdint>

#include "lzopt_.h"
#include "lzparams.h"
#include "lzwrite.h"

// Returns the stream length, 0 for an empty input or an output too small for
// the worst case, -1 when memory is short or the block is too large for the trie.
int lz8cx(lzparams *p);

// Size of the extlen continuation: the vint of v.
static inline int32_t optvsize(uint32_t v) {
  return v < (1u << 7) ? 1 : v < (1u << 14) ? 2 : v < (1u << 21) ? 3 : v < (1u << 28) ? 4 : 5;
}

// The lz8 format policy of the optimal parser.
struct lz8opt {
  struct state {};
  static constexpr int K = 16, mmin = 4;
  static constexpr bool litruns = true;
  const unsigned char *in, *inend;
  unsigned char *out, *op;

  state carried() const { return state{}; }
  void winstart(long, int) {}
  int32_t litprice(const unsigned char *) const { return 1; }
  template <class C>
  int repeats(C &, const optpos &) const {
    return mmin;
  }
  // Offsets reach 16 bits; the candidates come nearest first.
  bool candok(uint32_t off, int *) const { return off <= 65535; }
  static state push(const state &s, uint32_t) { return s; }
  static int32_t costfix(const state &, uint32_t, uint32_t r, int32_t) { return r < 15 ? 3 : r < 255 ? 4 : 4 + optvsize(r - 255); }
  static int32_t costlen(const state &, uint32_t, uint32_t, uint32_t l, int32_t) {
    const uint32_t mv = l - 4;
    return mv < 15 ? 0 : mv < 255 ? 1 : 1 + optvsize(mv - 255);
  }
  void emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off);
  int end(const unsigned char *a, const unsigned char *e);
};

// The entry of both byte-aligned optimal encoders over their format policy F.
template <class F>
int optbytes(lzparams *p) {
  const uint32_t inlen = (uint32_t)p->inlen;
  if (inlen == 0) return 0;
  if (inlen > trieposmax) return -1;
  if (!lzroomfor(p->outlen, inlen)) return 0;
  F f{};
  f.in = p->in;
  f.inend = p->in + inlen;
  f.out = f.op = p->out;
  return optparse(&f, p->in, inlen);
}
