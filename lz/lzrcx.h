#pragma once
// The optimal lzr encoder: the shared optimal parser priced from the adaptive
// probabilities of the lzr models, each window's path coded with those models,
// which then price the next window.
#include <cstdint>
#include <cstring>

#include "lzopt_.h"
#include "lzparams.h"
#include "lzrc.h"

// Returns the block length, 0 for an empty input, -1 when memory is short or the
// block is too large for the trie; ends the process when out cannot hold it.
int lzrcx(lzparams *p);

// Price in 1/128 bit of bit b under probability p. The bits of a byte are
// not predictable: p or LZR_PONE - p is chosen without a branch.
static inline int32_t lzrprice(unsigned p, unsigned b) {
  const unsigned mask = 0u - b;
  return logtab[((p ^ mask) + (mask & (LZR_PONE + 1))) >> 7];
}

// Price of the k low bits of v through a tree.
static inline int32_t lzrtreeprice(const uint16_t *t, unsigned k, unsigned v) {
  int32_t c = 0;
  unsigned node = 1;
  for (unsigned i = k; i-- > 0;) {
    const unsigned b = (v >> i) & 1;
    c += lzrprice(t[node], b);
    node = 2 * node + b;
  }
  return c;
}

constexpr uint32_t LZR_LENW = 513;

// The lzr format policy of the optimal parser.
struct lzropt {
  struct state {
    uint32_t s;     // coder state after the item
    uint32_t r[4];  // repeat offsets after the item
  };
  static constexpr int K = LZR_TAIL, mmin = 2;
  static constexpr bool litruns = false;

  const unsigned char *in;
  uint32_t inlen;
  lzrenc *e;
  int countdown, sched;
  int32_t cnew;  // at the scanned position: its cost and the flags of a new match
  // Price caches, 0 while not computed: lengths by row, position & 3 and length;
  // offset slots by length context; offset-low trees by slot and tree value.
  uint16_t lenc[LZR_NSTATE][4][128];
  uint16_t slotc[6][256];
  uint16_t lowc[256][16];

  void init(const unsigned char *src, uint32_t n, lzrenc *enc);
  state carried() const {
    state t;
    t.s = e->state;
    for (int k = 0; k < 4; k++) t.r[k] = e->rep[k];
    return t;
  }
  void winstart(long, int);
  int32_t litprice(const unsigned char *) const { return 0; }
  int32_t litcost(const state &st, const unsigned char *p) const;
  static state litstate(const state &st, const unsigned char *) {
    state t = st;
    t.s = lzrlitstate(st.s);
    return t;
  }
  // Longer lengths are priced afresh in every window; the probabilities only
  // change between windows, so a window's own copy gives the same prices.
  uint32_t win;
  uint32_t lenw[LZR_NSTATE][4][LZR_LENW];  // window << 16 | price
  int32_t lenprice(unsigned row, unsigned pb, uint32_t l) {
    if (l < 128) {
      if (lenc[row][pb][l]) return lenc[row][pb][l];
    } else if (l < LZR_LENW && lenw[row][pb][l] >> 16 == win) {
      return (int32_t)(lenw[row][pb][l] & 0xffff);
    }
    return lenpricenew(row, pb, l);
  }
  int32_t lenpricenew(unsigned row, unsigned pb, uint32_t l);
  int32_t slotprice(unsigned ctx, unsigned slot) {
    if (!slotc[ctx][slot]) slotc[ctx][slot] = (uint16_t)lzrtreeprice(e->m.slot[ctx], 8, slot);
    return slotc[ctx][slot];
  }
  // The length prices of row (s, pb), those from lo to hi (below 128) made sure of.
  // lenfill[s][pb] holds lengths known priced, lo << 8 | hi (empty when lo > hi),
  // so the row is scanned for holes only outside them.
  uint16_t lenfill[LZR_NSTATE][4];
  const uint16_t *lenrow(unsigned s, unsigned pb, uint32_t lo, uint32_t hi) {
    const uint16_t *const row = lenc[s][pb];
    uint16_t &fl = lenfill[s][pb];
    const uint32_t flo = fl >> 8, fhi = fl & 0xff;
    if (lo >= flo && hi <= fhi) return row;
    for (uint32_t l = lo; l <= hi; l++)
      if (!row[l]) lenpricenew(s, pb, l);
    if (flo > fhi || lo > fhi + 1 || hi + 1 < flo) fl = (uint16_t)(lo << 8 | hi);
    else fl = (uint16_t)((lo < flo ? lo : flo) << 8 | (hi > fhi ? hi : fhi));
    return row;
  }
  // The price of offset d past its slot (the offset-low tree and the raw bits); *slot gets the slot.
  int32_t offprice(uint32_t d, unsigned *slot) {
    if (d < 16) {
      *slot = d;
      return 0;
    }
    const unsigned n = 28 - (unsigned)__builtin_clz(d);
    const unsigned sl = (n + 1) * 8 + ((d >> n) & 7);
    const uint32_t x = d & ((1u << n) - 1);
    const unsigned k = n <= 4 ? n : 4, v = n <= 4 ? x : x >> (n - 4);
    if (!lowc[sl][v]) lowc[sl][v] = (uint16_t)lzrtreeprice(e->m.low[sl], k, v);
    *slot = sl;
    return lowc[sl][v] + (n > 4 ? (int32_t)(n - 4) * 128 : 0);
  }
  // Relaxes a trie candidate's lengths m down to lo.
  static constexpr bool ownmatch = true;
  template <class C>
  void match(C &c, const optpos &x, uint32_t m, uint32_t lo, uint32_t off, const state &ns);
  template <class C>
  int repeats(C &c, const optpos &x);
  // Offsets from 64 need 3 bytes, from 65536 4; the candidates come nearest first.
  static bool candok(uint32_t off, int *runmin) {
    const int need = 2 + (off >= 64) + (off >= 65536);
    if (*runmin < need) *runmin = need;
    return true;
  }
  static state push(const state &st, uint32_t off) { return state{lzrmatchstate(st.s), {off, st.r[0], st.r[1], st.r[2]}}; }
  void emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off);
  int end(const unsigned char *a, const unsigned char *);
};

inline int32_t lzropt::litcost(const state &st, const unsigned char *p) const {
  const lzrmodels &m = e->m;
  const unsigned mb = p[-(int64_t)st.r[0]], c = p[0];
  int32_t cost = lzrprice(m.ismatch[st.s][mb], 0);
  // A bit is priced against the match byte while every bit above it agreed:
  // the row is picked from this table by index, without a branch.
  const uint16_t *const rows[3] = {m.lit[p[-1]], m.mlit[mb], m.mlit[mb] + 256};
  const unsigned d = st.s >= 5 ? c ^ mb : 0x100;
  unsigned node = 1;
  for (int i = 7; i >= 0; i--) {
    const unsigned b = (c >> i) & 1;
    const unsigned agreed = (d >> (i + 1)) == 0;
    const uint16_t *const t = rows[(1 + ((mb >> i) & 1)) & (0u - agreed)];
    cost += lzrprice(t[node], b);
    node = 2 * node + b;
  }
  return cost;
}

template <class C>
void lzropt::match(C &c, const optpos &x, uint32_t m, uint32_t lo, uint32_t off, const state &ns) {
  const state &st = c.nd[x.i].st;
  unsigned slot;
  const int32_t cf = cnew + offprice(off, &slot);
  if ((int)m > prunelen) lo = m;
  const unsigned s = st.s, pb = x.pos & 3;
  uint32_t l = m;
  if (l >= 128) {
    const int32_t c5 = cf + slotprice(5, slot);
    for (; l >= lo && l >= 128; l--) c.relax(x.i, x.p, l, (int32_t)off, c5 + lenprice(s, pb, l), ns, false);
  }
  if (l < lo) return;
  const uint16_t *const row = lenrow(s, pb, lo, l);
  // One run per length context: from 12 on, 6 to 11, then 5, 4, 3 and 2 each.
  if (l >= 12) {
    const uint32_t e = lo > 12 ? lo : 12;
    c.relaxrow(x.i, x.p, l, e, (int32_t)off, ns, false, cf + slotprice(5, slot), row);
    l = e - 1;
  }
  if (l >= lo && l >= 6) {
    const uint32_t e = lo > 6 ? lo : 6;
    c.relaxrow(x.i, x.p, l, e, (int32_t)off, ns, false, cf + slotprice(4, slot), row);
    l = e - 1;
  }
  for (; l >= lo; l--) c.relaxrow(x.i, x.p, l, l, (int32_t)off, ns, false, cf + slotprice(l - 2, slot), row);
}

// Bytes p and q have in common, at least 1, read 8 at a time; capped at room.
static inline uint32_t lzrcommon(const unsigned char *p, const unsigned char *q, uint64_t x, uint32_t room, const unsigned char *lim) {
  const uint32_t k = x ? (uint32_t)__builtin_ctzll(x) >> 3 : optext(p, q, 8, lim);
  return k < room ? k : room;
}

template <class C>
int lzropt::repeats(C &c, const optpos &x) {
  const state &st = c.nd[x.i].st;
  const lzrmodels &m = e->m;
  const unsigned char *p = x.p;
  const unsigned s = st.s, pb = x.pos & 3;
  const int32_t cm = x.c0 + lzrprice(m.ismatch[s][p[-(int64_t)st.r[0]]], 1);
  cnew = cm + lzrprice(m.isrep[s], 0);
  const int32_t c0 = cm + lzrprice(m.isrep[s], 1);
  // The parse stops 15 bytes before the end: 8 bytes from p are always there.
  uint64_t pw;
  std::memcpy(&pw, p, 8);
  int rmin = 2;
  {
    const unsigned char *q = p - st.r[0];
    uint64_t qw;
    std::memcpy(&qw, q, 8);
    const uint64_t d = pw ^ qw;
    if (!(d & 0xff)) {
      const uint32_t rl = lzrcommon(p, q, d, x.room, c.lim);
      const int32_t cr = c0 + lzrprice(m.isrep0[s], 0);
      const state rs = {lzrrepstate(s), {st.r[0], st.r[1], st.r[2], st.r[3]}};
      const uint32_t lo = (int)rl > prunelen ? rl : 1;
      const int32_t clong = cr + lzrprice(m.rep0long[s][pb], 0);
      uint32_t l = rl;
      for (; l >= 2 && l >= lo && l >= 128; l--) c.relax(x.i, p, l, -1, clong + lenprice(s, pb, l), rs, true);
      if (l >= 2 && l >= lo) c.relaxrow(x.i, p, l, lo > 2 ? lo : 2, -1, rs, true, clong, lenrow(s, pb, lo > 2 ? lo : 2, l));
      if (lo == 1) {
        const state ss = {lzrshortstate(s), {st.r[0], st.r[1], st.r[2], st.r[3]}};
        c.relax(x.i, p, 1, -1, cr + lzrprice(m.rep0long[s][pb], 1), ss, true);
      }
      if ((int)rl > rmin) rmin = (int)rl;
    }
  }
  if (x.room >= 2) {
    const int32_t c1 = c0 + lzrprice(m.isrep0[s], 1);
    for (int k = 1; k < 4; k++) {
      const unsigned char *q = p - st.r[k];
      uint64_t qw;
      std::memcpy(&qw, q, 8);
      const uint64_t d = pw ^ qw;
      if (d & 0xffff) continue;
      const uint32_t rl = lzrcommon(p, q, d, x.room, c.lim);
      if ((int)rl < rmin) continue;
      int32_t cf = c1 + lzrprice(m.isrep1, k > 1);
      if (k > 1) cf += lzrprice(m.isrep2, k > 2);
      state rs = {lzrrepstate(s), {st.r[k], st.r[0], st.r[1], st.r[2]}};
      if (k < 3) rs.r[3] = st.r[3];
      if (k < 2) rs.r[2] = st.r[2];
      const uint32_t lo = (int)rl > prunelen ? rl : (uint32_t)rmin;
      uint32_t l = rl;
      for (; l >= lo && l >= 128; l--) c.relax(x.i, p, l, -1 - k, cf + lenprice(s, pb, l), rs, true);
      if (l >= lo) c.relaxrow(x.i, p, l, lo, -1 - k, rs, true, cf, lenrow(s, pb, lo, l));
      rmin = (int)rl;
    }
  }
  return rmin > 7 ? rmin : mmin;
}
