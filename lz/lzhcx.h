#pragma once
// The optimal lzh encoder: the shared optimal parser priced by adaptive counts of
// the five lzh symbol streams, with four recent offsets, written by the lzh
// stream writer at mmin 2 and R 512.
#include <cstdint>

#include "lzhw.h"
#include "lzopt_.h"
#include "lzparams.h"

// Returns the stream length, 0 for an empty input, -1 when memory is short, the
// block is too large for the trie or the stream does not fit in outlen.
int lzhcx(lzparams *p);

// Adaptive symbol counts and the prices they give, in 1/1024 bit scaled by 1243/1024.
struct lzhmodel {
  uint16_t cnt[256];
  uint32_t tot;
  int nsym, k, shift, cap;
  int32_t price[256];
  void init(int symbols, int scale, int shiftcap);
  // Start of a window: halve when the total has reached 2^shift, then reprice.
  void update();
  void add(unsigned s) {
    cnt[s]++;
    tot++;
  }
  int32_t num(uint32_t x) const {
    unsigned nb;
    const unsigned s = lzhnumsym(x, &nb);
    return price[s] + (int32_t)nb * 1024;
  }
  void addnum(uint32_t x) {
    unsigned nb;
    add(lzhnumsym(x, &nb));
  }
};

// The lzh format policy of the optimal parser.
struct lzhopt {
  struct state {
    uint32_t r[4];  // recent offsets, newest first
  };
  static constexpr int K = 30, mmin = 2;
  static constexpr bool litruns = true;

  const unsigned char *in;
  lzhwriter *wr;
  lzhmodel lit, tok, ofs, ml, ll;
  state emitted;  // after the tokens written so far

  void init(const unsigned char *src, uint32_t inlen, lzhwriter *w);
  state carried() const { return emitted; }
  void winstart(long, int) {
    lit.update();
    tok.update();
    ofs.update();
    ml.update();
    ll.update();
  }
  int32_t litprice(const unsigned char *p) const { return lit.price[*p]; }
  // The four recent offsets, tried before the trie.
  template <class C>
  int repeats(C &c, const optpos &x) {
    return optrecent(this, c, x, 4, 2, mmin);
  }
  uint32_t repoff(const state &s, int k) const { return s.r[k]; }
  static state reppick(const state &s, int k) {
    state t = s;
    const uint32_t d = t.r[k];
    for (int j = k; j > 0; j--) t.r[j] = t.r[j - 1];
    t.r[0] = d;
    return t;
  }
  bool candok(uint32_t, int *) const { return true; }
  static state push(const state &s, uint32_t off) { return state{{off, s.r[0], s.r[1], s.r[2]}}; }
  int32_t costfix(const state &, uint32_t, uint32_t r, int32_t off) const {
    const int32_t c = ofs.num(off < 0 ? (uint32_t)(-1 - off) : (uint32_t)off + 4);
    return r < 7 ? c : c + ll.num(r - 7);
  }
  int32_t costlen(const state &, uint32_t, uint32_t r, uint32_t l, int32_t) const {
    const uint32_t lc = r < 7 ? r : 7, mv = l - 2;
    if (mv < 31) return tok.price[lc << 5 | mv];
    return tok.price[lc << 5 | 31] + ml.num(mv - 31);
  }
  void emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off);
  int end(const unsigned char *a, const unsigned char *e) {
    const int n = lzhwend(wr, a, e);
    return n > 0 ? n : -1;
  }
};
