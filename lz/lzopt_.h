#pragma once
// The optimal parser shared by the level-9 encoders: a shortest-path parse over
// windows of positions, with match candidates from the compressed trie, repeat
// offsets where the format has them, and a backtrace that hands the chosen
// tokens to the format's writer.
//
// A format is a policy F with:
//   typedef ... state;            carried along a path (last offset, recent offsets, coder state)
//   static constexpr int K;       the parse stops K bytes before the end
//   static constexpr int mmin;    minimum trie match
//   static constexpr bool litruns;  literals as runs, counted when a token ends
//                                 the run; else each literal is priced and relaxed
//   state carried();              the state of what was emitted so far
//   void winstart(long base, int n);      a window begins (prices are set here)
//   int32_t litprice(const unsigned char *p);      the mark of a scanned position (kept with litruns)
//   int32_t litcost(const state &, const unsigned char *p);  (without litruns)
//   state litstate(const state &, const unsigned char *p);   (without litruns)
//   int repeats(optparser<F> &, const optpos &);  relaxes the repeat offsets and
//                                 returns the running minimum of the trie candidates
//   bool candok(uint32_t off, int *runmin); false drops this and every farther candidate
//   state push(const state &, uint32_t off);
//   int32_t costfix(const state &, uint32_t pos, uint32_t r, int32_t off);
//   int32_t costlen(const state &, uint32_t pos, uint32_t r, uint32_t l, int32_t off);
//                                 a token's cost after r literals: the part that holds
//                                 for every length l, and the rest; or instead
//   static constexpr bool ownmatch = true; and
//   void match(optparser<F> &, const optpos &, uint32_t m, uint32_t lo, uint32_t off, const state &);
//                                 relaxes a trie candidate's lengths m down to lo itself
//   void emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off);
//                                 off 0 is a literal arrival (without litruns; the
//                                 first byte of the block is always one)
//   int end(const unsigned char *a, const unsigned char *e);  the result
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "mem.h"
#include "trielz.h"

// Longest match that is relaxed at every length; longer ones only at their own.
extern int prunelen;
// Bit costs: logtab in 1/128 bit of a probability in 128ths, logtaba in
// 1/1024 bit of log2 of a count.
extern uint16_t logtab[129];
extern uint16_t logtaba[2049];
void logtabini();

constexpr int32_t OPT_UNREACHED = 0x3fffffff;
constexpr int OPT_WINMAX = 8192;
constexpr int OPT_CANDS = 1025;

// The node's cost lives in an array of its own (optparser::cost): the relax
// loops read it for every length, and 16 of them share a cache line.
template <class S, bool litruns>
struct optnode {
  int32_t mark;    // the literal's price, once scanned
  int32_t lits;    // literals between the previous token's end and this token
  int32_t back;    // nodes from the token's start to this node
  int32_t offset;  // the token's offset; -1 - i for repeat offset i
  int32_t len;     // the token's real length
  int32_t spare;
  S st;
};

// Where each literal is a token of its own, lits is always 0 and no mark is
// kept: the smaller node keeps more of the window in cache.
template <class S>
struct optnode<S, false> {
  int32_t back;
  int32_t offset;  // 0 for a literal
  int32_t len;
  S st;
};

// A token whose source lies before the block: the parse is broken.
[[noreturn]] void optfatal(const char *fn, long off, long pos);
// A trie candidate that is not before the position.
void optbadcand(long off, long pos);

// Bytes p and q have in common from n on, while p + n stays below lim.
static inline uint32_t optext(const unsigned char *p, const unsigned char *q, uint32_t n, const unsigned char *lim) {
  while (p + n + 8 <= lim) {
    uint64_t a, b;
    std::memcpy(&a, p + n, 8);
    std::memcpy(&b, q + n, 8);
    if (a != b) return n + ((uint32_t)__builtin_ctzll(a ^ b) >> 3);
    n += 8;
  }
  while (p + n < lim && p[n] == q[n]) n++;
  return n;
}

// The scanned position as the format's repeat step sees it.
struct optpos {
  int i;                   // node of p
  const unsigned char *p;
  uint32_t pos;            // p - in
  uint32_t room;           // bytes from p to the parse limit
  uint32_t r;              // literals since the run start
  int32_t c0;              // cost of p with the pending literals
};

// Whether the format relaxes trie candidates itself (ownmatch).
template <class F, class = void>
struct optmatchhook {
  static constexpr bool value = false;
};
template <class F>
struct optmatchhook<F, std::void_t<decltype(F::ownmatch)>> {
  static constexpr bool value = F::ownmatch;
};

template <class F>
struct optparser {
  typedef typename F::state S;
  typedef optnode<S, F::litruns> node;

  F *f;
  const unsigned char *in, *lim;
  node *nd;
  int32_t *cost;  // per node: the cheapest cost found; for a literal arrival, that of its run's start
  const unsigned char *base;
  int n, far;
  const unsigned char *runstart;

  // Takes the token p..p+l (l bytes at offset off) into node t when its total
  // is cheaper, or as cheap and the tie rule lets it.
  inline void relaxat(int t, int i, const unsigned char *p, uint32_t l, int32_t off, int32_t total, const S &st, bool rep) {
    if (total < cost[t] || (total == cost[t] && (rep || off < nd[t].offset))) {
      node &d = nd[t];
      cost[t] = total;
      if constexpr (F::litruns) {
        d.lits = (int32_t)(p - runstart);
        d.spare = 0;
      }
      d.back = t - i;
      d.offset = off;
      d.len = (int32_t)l;
      d.st = st;
      if (t > far) far = t;
    }
  }

  // Relaxes the token p..p+l into its target node.
  inline void relax(int i, const unsigned char *p, uint32_t l, int32_t off, int32_t total, const S &st, bool rep) {
    const int t = i + (int)l < n - 1 ? i + (int)l : n - 1;
    if (t <= i) return;  // a token never ends where it starts
    relaxat(t, i, p, l, off, total, st, rep);
  }

  // Lengths hi down to lo of one token from node i, price(l) its total. Every
  // price is asked for, in that order, even where no node can take it: the
  // formats fill their price caches on demand.
  template <class P>
  inline void relaxrange(int i, const unsigned char *p, uint32_t hi, uint32_t lo, int32_t off, const S &st, bool rep, P price) {
    const int last = n - 1;
    uint32_t l = hi;
    if (i >= last) {
      for (; l >= lo; l--) price(l);
      return;
    }
    // Lengths that reach past the last node end there.
    const uint32_t room = (uint32_t)(last - i);
    for (; l >= lo && l > room; l--) relaxat(last, i, p, l, off, price(l), st, rep);
    for (; l >= lo; l--) relaxat(i + (int)l, i, p, l, off, price(l), st, rep);
  }

  // Lengths hi down to lo priced base + row[l]: the loop for formats whose
  // prices are read from a table. The caller has asked for every price.
  inline void relaxrow(int i, const unsigned char *p, uint32_t hi, uint32_t lo, int32_t off, const S &st, bool rep, int32_t base,
                       const uint16_t *row) {
    const int last = n - 1;
    if (i >= last) return;
    const uint32_t room = (uint32_t)(last - i);
    uint32_t l = hi;
    for (; l >= lo && l > room; l--) relaxat(last, i, p, l, off, base + row[l], st, rep);
    const int32_t *const c = cost + i;
    for (; l >= lo; l--) {
      const int32_t total = base + row[l];
      if (total <= c[l]) relaxat(i + (int)l, i, p, l, off, total, st, rep);
    }
  }

  // Every length of a match from m down to lo (only m above prunelen).
  inline void relaxall(const optpos &x, uint32_t m, uint32_t lo, int32_t off, const S &ns, bool rep) {
    const S &st = nd[x.i].st;
    const int32_t cf = x.c0 + f->costfix(st, x.pos, x.r, off);
    if ((int)m > prunelen) lo = m;
    relaxrange(x.i, x.p, m, lo, off, ns, rep, [&](uint32_t l) { return cf + f->costlen(st, x.pos, x.r, l, off); });
  }

  // Returns the format's end result, or -1 when the trie cannot grow.
  int run(const unsigned char *src, uint32_t inlen) {
    in = src;
    lim = inlen > (uint32_t)F::K ? in + inlen - F::K : in;
    std::unique_ptr<mpool> pool(new (std::nothrow) mpool);
    std::unique_ptr<node[]> nodes(new (std::nothrow) node[OPT_WINMAX + 1]);
    std::unique_ptr<int32_t[]> costs(new (std::nothrow) int32_t[OPT_WINMAX + 1]);
    std::unique_ptr<triecand[]> cands(new (std::nothrow) triecand[OPT_CANDS]);
    if (!pool || !nodes || !costs || !cands) return -1;
    nd = nodes.get();
    cost = costs.get();
    mpinit(pool.get());
    std::memset((void *)nd, 0, sizeof(node) * (OPT_WINMAX + 1));
    const unsigned char *anchor = in;
    int r = 0;
    if (inlen > (uint32_t)F::K) {
      trieref root;
      if (!ctrieini(&root, 0, pool.get())) r = -1;
      else r = windows(&root, pool.get(), cands.get(), &anchor);
    }
    if (r == 0) r = f->end(anchor, anchor > lim ? anchor : lim);
    mpdestroy(pool.get());
    return r;
  }

  int windows(trieref *root, mpool *pool, triecand *cands, const unsigned char **panchor) {
    const unsigned char *anchor = *panchor;
    int w = 256;
    int path[OPT_WINMAX + 1];
    for (base = in; base < lim;) {
      if (w <= 8191) w *= 2;
      n = lim - base < w ? (int)(lim - base) : w;
      if (n < 1) break;
      std::memset((void *)nd, 0, sizeof(node) * (n + 1));
      for (int k = 0; k <= n; k++) {
        cost[k] = OPT_UNREACHED;
        if (!F::litruns) nd[k].back = nd[k].len = 1;
      }
      cost[0] = 0;
      nd[0].st = f->carried();
      f->winstart(base - in, n);
      runstart = anchor;
      int64_t litsum = 0, runcost = OPT_UNREACHED;
      far = 0;
      int i = 0;
      while (i < n) {
        const unsigned char *p = base + i;
        if (p == in) {
          nd[1] = nd[0];
          cost[1] = cost[0];
          if constexpr (!F::litruns) far = 1;  // the first byte is a literal item
          i = 1;
          continue;
        }
        node &np = nd[i];
        const int32_t mark = f->litprice(p);
        if constexpr (F::litruns) np.mark = mark;
        if constexpr (!F::litruns) {
          runstart = p;
          node &nx = nd[i + 1];
          const int32_t t = cost[i] + f->litcost(np.st, p);
          // A token cut at the window's last node ends past it: no literal follows it there.
          const bool inside = np.len > np.back;
          if (!inside && (t < cost[i + 1] || (t == cost[i + 1] && nx.offset >= 0))) {
            cost[i + 1] = t;
            nx.back = 1;
            nx.offset = 0;
            nx.len = 1;
            nx.st = f->litstate(np.st, p);
            if (i + 1 > far) far = i + 1;
          }
        }
        const optpos x = {i, p, (uint32_t)(p - in), (uint32_t)(lim - p), (uint32_t)(p - runstart),
                          cost[i] + (int32_t)litsum};
        int runmin = f->repeats(*this, x);
        int last = -1, depth;
        const int ilen = x.room < 1024 ? (int)x.room : 1024;
        if (!ctrieins(root, p, ilen, x.pos, &depth, in, cands, &last, pool)) return -1;
        for (int c = 0; c <= last; c++) {
          const uint32_t q = (uint32_t)cands[c].pos;
          if (q >= x.pos) {
            optbadcand((long)x.pos - (long)q, (long)x.pos);
            continue;
          }
          const uint32_t off = x.pos - q;
          if (!f->candok(off, &runmin)) break;
          uint32_t m = optext(p, in + q, (uint32_t)cands[c].len, lim);
          if (m > x.room) m = x.room;
          if ((int)m < runmin) continue;
          if constexpr (optmatchhook<F>::value) f->match(*this, x, m, (uint32_t)runmin, off, f->push(np.st, off));
          else relaxall(x, m, (uint32_t)runmin, (int32_t)off, f->push(np.st, off), false);
          runmin = (int)m;
        }
        // A long token is taken whole: the positions it covers are skipped.
        if (far > i && nd[far].len > prunelen) {
          i = far;
          runstart = base + far;
          litsum = 0;
          runcost = cost[far];
          continue;
        }
        if constexpr (F::litruns) {
          node &nx = nd[i + 1];
          if (cost[i + 1] < OPT_UNREACHED && cost[i + 1] <= runcost + litsum + np.mark) {
            runstart = p + 1;
            litsum = 0;
            runcost = cost[i + 1];
          } else {
            cost[i + 1] = cost[i];
            nx.st = np.st;
            litsum += np.mark;
          }
        }
        i++;
      }
      const unsigned char *scanend = base + i;
      int cnt = 0;
      for (int k = far; k > 0;) {
        path[cnt++] = k;
        int s = nd[k].back;
        if constexpr (F::litruns) s += nd[k].lits;
        k = s > 0 && s < k ? k - s : 0;
      }
      while (cnt > 0) {
        const node &t = nd[path[--cnt]];
        const unsigned char *s = base + path[cnt] - t.back;
        f->emit(anchor, s, (uint32_t)t.len, t.offset);
        anchor = s + t.len;
      }
      base = scanend > anchor ? scanend : anchor;
    }
    *panchor = anchor;
    return 0;
  }
};

// The repeat step of the formats with recent offsets (R of them, shortest
// repeat rmin): each offset whose first two bytes agree is extended; one
// shorter than the running minimum is skipped, and the minimum grows to the
// longest repeat so far. The trie then needs that length when it exceeds 7.
template <class F, class C>
int optrecent(F *f, C &c, const optpos &x, int nrep, int rmin, int mmin) {
  const typename F::state &st = c.nd[x.i].st;
  const unsigned char *p = x.p;
  for (int k = 0; k < nrep; k++) {
    const uint32_t d = f->repoff(st, k);
    if (d > x.pos) continue;
    const unsigned char *q = p - d;
    if (p[0] != q[0] || p[1] != q[1]) continue;
    uint32_t m = optext(p, q, 2, c.lim);
    if (m > x.room) m = x.room;
    if ((int)m < rmin) continue;
    c.relaxall(x, m, (uint32_t)rmin, -1 - k, f->reppick(st, k), true);
    if ((int)m > rmin) rmin = (int)m;
  }
  return rmin > 7 ? rmin : mmin;
}

template <class F>
int optparse(F *f, const unsigned char *in, uint32_t inlen) {
  optparser<F> op;
  op.f = f;
  return op.run(in, inlen);
}
