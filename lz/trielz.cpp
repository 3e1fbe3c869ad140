#include "trielz.h"

#include <cstring>

#include "lzprim.h"

// Node kinds by pool class: list nodes 1..31 (class + 1 children), bitmap
// nodes 32..245, the full node 254 and run nodes 256..511 (class - 255 bytes).
// Every node starts with a tag: the newest position through it, in leaf form.
enum : unsigned { listmax = 31, bitmapmin = 32, bitmapmax = 245, fullcls = 254, runbase = 255 };

// Length of the common prefix of a and b, at most n; reads nothing past n.
// On a little-endian load the first differing byte is the lowest set byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "word compares assume little-endian loads");
static inline int common(const unsigned char *a, const unsigned char *b, int n) {
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const uint64_t v = lzld64(a + x) ^ lzld64(b + x);
    if (v) return x + (__builtin_ctzll(v) >> 3);
  }
  while (x < n && a[x] == b[x]) x++;
  return x;
}

static inline unsigned char *nodeat(trieref r) { return (unsigned char *)(mpbase + (uintptr_t)r * 8); }

static inline unsigned nodecls(const unsigned char *n) { return mpclassof(n); }

static inline int listsize(unsigned c) { return 5 * (int)c + 9; }
static inline int bitmapsize(unsigned c) { return 4 * (int)c + 44; }

// A node that a reference cannot name (beyond the leaf mark) fails like a
// refused allocation.
static unsigned char *newnode(mpool *pool, int size, unsigned cls, trieref *ref) {
  unsigned char *n = (unsigned char *)mpalloc(pool, size, cls);
  if (!n) return nullptr;
  uintptr_t v = ((uintptr_t)n - mpbase) >> 3;
  if (v >= trieleaf) {
    mpfree(pool, n);
    return nullptr;
  }
  *ref = (trieref)v;
  return n;
}

// Two children in key order; with equal keys ra comes first, so lookups find it.
static unsigned char *binnode(mpool *pool, unsigned a, trieref ra, unsigned b, trieref rb, trieref tag,
                              trieref *ref) {
  unsigned char *n = newnode(pool, listsize(1), 1, ref);
  if (!n) return nullptr;
  if (b < a) {
    unsigned k = a;
    a = b;
    b = k;
    trieref t = ra;
    ra = rb;
    rb = t;
  }
  lzst32(n, tag);
  n[4] = (unsigned char)a;
  n[5] = (unsigned char)b;
  lzst32(n + 6, ra);
  lzst32(n + 10, rb);
  return n;
}

static unsigned char *runnode(mpool *pool, int len, trieref tag, trieref child, trieref *ref) {
  unsigned char *n = newnode(pool, 8, runbase + len, ref);
  if (!n) return nullptr;
  lzst32(n, tag);
  lzst32(n + 4, child);
  return n;
}

void *ctrieini(trieref *root, int pos, mpool *pool) {
  if ((unsigned)pos >= trieposmax) return nullptr;
  trieref leaf = (trieref)pos | trieleaf;
  unsigned char *n = runnode(pool, 1, leaf, leaf, root);
  return n ? n + 4 : nullptr;
}

// A list node of class c gains key h with child D at index j: a list one class
// up, or a bitmap node once past 32 children.
static unsigned char *growlist(mpool *pool, const unsigned char *nd, unsigned c, unsigned h, int j, trieref D,
                               trieref *ref) {
  int k = (int)c + 1;
  const unsigned char *keys = nd + 4, *refs = nd + 4 + k;
  if (c < listmax) {
    unsigned char *n = newnode(pool, listsize(c + 1), c + 1, ref);
    if (!n) return nullptr;
    lzst32(n, D);
    unsigned char *nk = n + 4, *nr = n + 4 + k + 1;
    std::memcpy(nk, keys, j);
    nk[j] = (unsigned char)h;
    std::memcpy(nk + j + 1, keys + j, k - j);
    std::memcpy(nr, refs, 4 * j);
    lzst32(nr + 4 * j, D);
    std::memcpy(nr + 4 * (j + 1), refs + 4 * j, 4 * (k - j));
    return n;
  }
  unsigned char *n = newnode(pool, bitmapsize(bitmapmin), bitmapmin, ref);
  if (!n) return nullptr;
  lzst32(n, D);
  uint64_t bm[4] = {0, 0, 0, 0};
  unsigned char *nr = n + 40;
  int m = 0;
  for (int i = 0; i <= k; i++) {
    unsigned key;
    trieref r;
    if (i < j) key = keys[i], r = lzld32(refs + 4 * i);
    else if (i == j) key = h, r = D;
    else key = keys[i - 1], r = lzld32(refs + 4 * (i - 1));
    // A key held twice (a string that ended inside a run) keeps only its
    // first child, the one lookups reach; the unused slot stays empty.
    if (bm[key >> 6] >> (key & 63) & 1) continue;
    bm[key >> 6] |= 1ull << (key & 63);
    lzst32(nr + 4 * m++, r);
  }
  for (; m <= (int)bitmapmin; m++) lzst32(nr + 4 * m, 0);
  n[4] = 0;
  for (int w = 1; w < 4; w++) n[4 + w] = (unsigned char)(n[3 + w] + __builtin_popcountll(bm[w - 1]));
  std::memcpy(n + 8, bm, sizeof bm);
  return n;
}

// A bitmap node of class c gains key h with child D at index idx: a bitmap one
// class up, or the full node once past 246 children.
static unsigned char *growbitmap(mpool *pool, const unsigned char *nd, unsigned c, unsigned h, int idx, trieref D,
                                 trieref *ref) {
  int k = (int)c + 1;
  const unsigned char *refs = nd + 40;
  uint64_t bm[4];
  std::memcpy(bm, nd + 8, sizeof bm);
  if (c < bitmapmax) {
    unsigned char *n = newnode(pool, bitmapsize(c + 1), c + 1, ref);
    if (!n) return nullptr;
    lzst32(n, D);
    for (int w = 0; w < 4; w++) n[4 + w] = (unsigned char)(nd[4 + w] + ((unsigned)w > h >> 6));
    bm[h >> 6] |= 1ull << (h & 63);
    std::memcpy(n + 8, bm, sizeof bm);
    unsigned char *nr = n + 40;
    std::memcpy(nr, refs, 4 * idx);
    lzst32(nr + 4 * idx, D);
    std::memcpy(nr + 4 * (idx + 1), refs + 4 * idx, 4 * (k - idx));
    return n;
  }
  unsigned char *n = newnode(pool, 1028, fullcls, ref);
  if (!n) return nullptr;
  lzst32(n, D);
  unsigned char *slots = n + 4;
  std::memset(slots, 0, 1024);
  int i = 0;
  for (int w = 0; w < 4; w++)
    for (uint64_t b = bm[w]; b; b &= b - 1) lzst32(slots + 4 * (64 * w + __builtin_ctzll(b)), lzld32(refs + 4 * i++));
  lzst32(slots + 4 * h, D);
  return n;
}

void *ctrieins(trieref *root, const unsigned char *p, int len, unsigned pos, int *depth,
               const unsigned char *base, triecand *cands, int *lastp, mpool *pool) {
  *lastp = -1;
  if (len <= 0) return root;
  if (pos >= trieposmax) return nullptr;
  const trieref D = pos | trieleaf;
  unsigned char *slot = (unsigned char *)root;
  int d = 0, last = -1;
  unsigned prev = 0x7fffffff;
  // A node whose tag names the previous candidate lengthens that candidate.
  auto record = [&](unsigned f) {
    if (f < prev) last++;
    cands[last].len = d;
    cands[last].pos = (int)f;
    prev = f;
  };
  for (;;) {
    trieref r = lzld32(slot);
    if (r >= trieleaf) {
      unsigned f = r & ~trieleaf;
      record(f);
      const unsigned char *s = p + d, *q = base + f + d;
      const int n = len - d < 256 ? len - d : 256;
      const int x = common(s, q, n);
      if (x == n) {
        lzst32(slot, D);
        *depth = d;
        break;
      }
      trieref bref, rref;
      unsigned char *bn = binnode(pool, s[x], D, q[x], r, D, &bref);
      if (!bn) goto fail;
      if (x == 0) {
        lzst32(slot, bref);
        *depth = d + 1;
        break;
      }
      if (!runnode(pool, x, D, bref, &rref)) {
        mpfree(pool, bn);
        goto fail;
      }
      lzst32(slot, rref);
      *depth = d + x + 1;
      break;
    }
    unsigned char *nd = nodeat(r);
    unsigned tag = lzld32(nd) & ~trieleaf;
    record(tag);
    unsigned c = nodecls(nd);
    if (c > runbase) {
      int R = (int)(c - runbase);
      const unsigned char *s = p + d, *q = base + tag + d;
      const int j = common(s, q, len - d < R ? len - d : R);
      if (j == R) {
        lzst32(nd, D);
        slot = nd + 4;
        d += R;
      } else {
        // A string that ends inside the run splits it on the byte after it.
        trieref oldtag = lzld32(nd), child = lzld32(nd + 4), side = child, bref, pref;
        unsigned char *sn = nullptr, *bn, *pn = nullptr;
        if (j < R - 1 && !(sn = runnode(pool, R - 1 - j, oldtag, child, &side))) goto fail;
        bn = binnode(pool, s[j], D, q[j], side, D, &bref);
        if (bn && j > 0) pn = runnode(pool, j, D, bref, &pref);
        if (!bn || (j > 0 && !pn)) {
          mpfree(pool, bn);
          mpfree(pool, sn);
          goto fail;
        }
        lzst32(slot, j > 0 ? pref : bref);
        mpfree(pool, nd);
        *depth = d + j;
        break;
      }
    } else {
      unsigned h = p[d];
      if (c <= listmax) {
        int k = (int)c + 1, j = 0;
        const unsigned char *keys = nd + 4;
        while (j < k && keys[j] < h) j++;
        if (j < k && keys[j] == h) {
          lzst32(nd, D);
          slot = nd + 4 + k + 4 * j;
          d++;
        } else {
          trieref nref;
          if (!growlist(pool, nd, c, h, j, D, &nref)) goto fail;
          lzst32(slot, nref);
          mpfree(pool, nd);
          *depth = d + 1;
          break;
        }
      } else if (c != fullcls) {
        unsigned w = h >> 6;
        uint64_t bits;
        std::memcpy(&bits, nd + 8 + 8 * w, 8);
        int idx = nd[4 + w] + __builtin_popcountll(bits & ((1ull << (h & 63)) - 1));
        if (bits >> (h & 63) & 1) {
          lzst32(nd, D);
          slot = nd + 40 + 4 * idx;
          d++;
        } else {
          trieref nref;
          if (!growbitmap(pool, nd, c, h, idx, D, &nref)) goto fail;
          lzst32(slot, nref);
          mpfree(pool, nd);
          *depth = d + 1;
          break;
        }
      } else {
        unsigned char *s = nd + 4 + 4 * h;
        if (lzld32(s)) {
          lzst32(nd, D);
          slot = s;
          d++;
        } else {
          // A full node keeps its tag when it gains a child.
          lzst32(s, D);
          *depth = d + 1;
          break;
        }
      }
    }
    if (d >= len) {
      *depth = len;
      break;
    }
  }
  *lastp = last;
  return slot;
fail:
  *lastp = last;
  return nullptr;
}
