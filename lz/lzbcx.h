#pragma once
// The optimal lzb encoder: the shared optimal parser with costs in output
// bytes, writing the level-9 lzb stream with its repeat offset.
#include <cstdint>

#include "lz8cx.h"

// Returns the stream length, 0 for an empty input or an output too small for
// the worst case, -1 when memory is short or the block is too large for the trie.
int lzbcx(lzparams *p);

// The level-9 lzb format policy: five token forms, one of them the repeat of
// the last offset.
struct lzbopt {
  struct state {
    uint32_t last;  // the last explicit offset
  };
  static constexpr int K = 15, mmin = 3;
  static constexpr bool litruns = true;
  const unsigned char *in, *inend;
  unsigned char *out, *op;
  uint32_t last = 1;  // the last offset of the tokens written so far

  state carried() const { return state{last}; }
  void winstart(long, int) {}
  int32_t litprice(const unsigned char *) const { return 1; }
  // The last offset, tried before the trie.
  template <class C>
  int repeats(C &c, const optpos &x) {
    return optrecent(this, c, x, 1, 3, mmin);
  }
  uint32_t repoff(const state &s, int) const { return s.last; }
  static state reppick(const state &s, int) { return s; }
  // The longer forms have longer minimum matches.
  static bool candok(uint32_t off, int *runmin) {
    const int need = off <= 32767 ? 3 : off <= 8388607 ? 5 : 6;
    if (*runmin < need) *runmin = need;
    return true;
  }
  static state push(const state &, uint32_t off) { return state{off}; }
  // Extra bytes of a literal count past its escape.
  static int32_t litext(uint32_t r) { return optvsize(r - 255) - 1; }
  static int32_t matchpart(uint32_t code) { return code <= 6 ? 0 : code < 255 ? 1 : 1 + optvsize(code - 255); }
  static int offclass(int32_t off) {
    const uint32_t d = (uint32_t)off;
    return d <= 1023 ? 0 : d <= 32767 ? 1 : d <= 8388607 ? 2 : 3;
  }
  static int32_t costfix(const state &, uint32_t, uint32_t r, int32_t off) {
    if (off < 0) return r < 3 ? 1 : r < 255 ? 2 : 3 + litext(r);
    const int cls = offclass(off);
    if (r < 3) return 2 + cls;
    if (r < 7) return cls == 0 ? 3 : 2 + cls;
    if (r < 255) return 3 + cls;
    return 4 + cls + litext(r);
  }
  static int32_t costlen(const state &, uint32_t, uint32_t, uint32_t l, int32_t off) {
    static const unsigned char base[4] = {3, 3, 5, 6};
    return matchpart(l - (off < 0 ? 3 : base[offclass(off)]));
  }
  void emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off);
  int end(const unsigned char *a, const unsigned char *e);
};
