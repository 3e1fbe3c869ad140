#pragma once
// The optimal parser shared by the level-9 encoders: a shortest-path parse over
// windows of positions, with match candidates from the compressed trie, repeat
// offsets where the format has them, and a backtrace that hands the chosen
// tokens to the format's writer.
//
// A format is a policy F with:
//   typedef ... state;            carried along a path (last offset, recent offsets)
//   static constexpr int K;       the parse stops K bytes before the end
//   static constexpr int mmin;    minimum trie match
//   static constexpr int nrep;    repeat offsets tried before the trie (0 for none)
//   static constexpr int repmin;  shortest repeat
//   state carried();              the state of what was emitted so far
//   void winstart(long base, int n);      a window begins (prices are set here)
//   int32_t litprice(const unsigned char *p);
//   uint32_t repoff(const state &, int k);
//   state reppick(const state &, int k);   the state after repeat k
//   bool candok(uint32_t off, int *runmin); false drops this and every farther candidate
//   state push(const state &, uint32_t off);
//   int32_t costfix(uint32_t r, int32_t off);            token cost after r literals: the part
//   int32_t costlen(uint32_t r, uint32_t l, int32_t off); that holds for every length, and the rest
//   void emit(const unsigned char *a, const unsigned char *s, uint32_t len, int32_t off);
//   int end(const unsigned char *a, const unsigned char *e);  the result
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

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

template <class S>
struct optnode {
  int32_t cost;    // cheapest cost found; for a literal arrival, that of its run's start
  int32_t mark;    // the literal's price, once scanned
  int32_t lits;    // literals between the previous token's end and this token
  int32_t back;    // nodes from the token's start to this node
  int32_t offset;  // the token's offset; -1 - i for repeat offset i
  int32_t len;     // the token's real length
  int32_t spare;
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

template <class F>
struct optparser {
  typedef typename F::state S;
  typedef optnode<S> node;

  F *f;
  const unsigned char *in, *lim;
  node *nd;
  const unsigned char *base;
  int n, far;
  const unsigned char *runstart;

  // Relaxes the token p..p+l (l bytes at offset off) into its target node.
  inline void relax(int i, const unsigned char *p, uint32_t l, int32_t off, int32_t total, const S &st, bool rep) {
    int t = i + (int)l < n - 1 ? i + (int)l : n - 1;
    if (t <= i) return;  // a token never ends where it starts
    node &d = nd[t];
    if (total < d.cost || (total == d.cost && (rep || off < d.offset))) {
      d.cost = total;
      d.lits = (int32_t)(p - runstart);
      d.back = t - i;
      d.offset = off;
      d.len = (int32_t)l;
      d.spare = 0;
      d.st = st;
      if (t > far) far = t;
    }
  }

  // Returns the format's end result, or -1 when the trie cannot grow.
  int run(const unsigned char *src, uint32_t inlen) {
    in = src;
    lim = inlen > (uint32_t)F::K ? in + inlen - F::K : in;
    std::unique_ptr<mpool> pool(new (std::nothrow) mpool);
    std::unique_ptr<node[]> nodes(new (std::nothrow) node[OPT_WINMAX + 1]);
    std::unique_ptr<triecand[]> cands(new (std::nothrow) triecand[OPT_CANDS]);
    if (!pool || !nodes || !cands) return -1;
    nd = nodes.get();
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
      for (int k = 0; k <= n; k++) nd[k].cost = OPT_UNREACHED;
      nd[0].cost = 0;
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
          i = 1;
          continue;
        }
        node &np = nd[i];
        np.mark = f->litprice(p);
        const int32_t c0 = np.cost + (int32_t)litsum;
        const uint32_t r = (uint32_t)(p - runstart);
        const uint32_t room = (uint32_t)(lim - p);
        const uint32_t pos = (uint32_t)(p - in);
        int rmin = F::repmin;
        for (int k = 0; k < F::nrep; k++) {
          const uint32_t d = f->repoff(np.st, k);
          if (d > pos) continue;
          const unsigned char *q = p - d;
          if (p[0] != q[0] || p[1] != q[1]) continue;
          uint32_t m = optext(p, q, 2, lim);
          if (m > room) m = room;
          if ((int)m < rmin) continue;
          const S ns = f->reppick(np.st, k);
          const uint32_t lo = (int)m > prunelen ? m : (uint32_t)rmin;
          const int32_t cf = c0 + f->costfix(r, -1 - k);
          for (uint32_t l = m; l >= lo; l--) relax(i, p, l, -1 - k, cf + f->costlen(r, l, -1 - k), ns, true);
          if ((int)m > rmin) rmin = (int)m;
        }
        int runmin = rmin > 7 ? rmin : F::mmin;
        int last = -1, depth;
        const int ilen = room < 1024 ? (int)room : 1024;
        if (!ctrieins(root, p, ilen, pos, &depth, in, cands, &last, pool)) return -1;
        for (int c = 0; c <= last; c++) {
          const uint32_t q = (uint32_t)cands[c].pos;
          if (q >= pos) {
            optbadcand((long)pos - (long)q, (long)pos);
            continue;
          }
          const uint32_t off = pos - q;
          if (!f->candok(off, &runmin)) break;
          uint32_t m = optext(p, in + q, (uint32_t)cands[c].len, lim);
          if (m > room) m = room;
          if ((int)m < runmin) continue;
          const S ns = f->push(np.st, off);
          const uint32_t lo = (int)m > prunelen ? m : (uint32_t)runmin;
          const int32_t cf = c0 + f->costfix(r, (int32_t)off);
          for (uint32_t l = m; l >= lo; l--)
            relax(i, p, l, (int32_t)off, cf + f->costlen(r, l, (int32_t)off), ns, false);
          runmin = (int)m;
        }
        // A long token is taken whole: the positions it covers are skipped.
        if (far > i && nd[far].len > prunelen) {
          i = far;
          runstart = base + far;
          litsum = 0;
          runcost = nd[far].cost;
          continue;
        }
        node &nx = nd[i + 1];
        if (nx.cost < OPT_UNREACHED && nx.cost <= runcost + litsum + np.mark) {
          runstart = p + 1;
          litsum = 0;
          runcost = nx.cost;
        } else {
          nx.cost = np.cost;
          nx.st = np.st;
          litsum += np.mark;
        }
        i++;
      }
      const unsigned char *scanend = base + i;
      int cnt = 0;
      for (int k = far; k > 0;) {
        path[cnt++] = k;
        const int s = nd[k].lits + nd[k].back;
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

template <class F>
int optparse(F *f, const unsigned char *in, uint32_t inlen) {
  optparser<F> op;
  op.f = f;
  return op.run(in, inlen);
}
