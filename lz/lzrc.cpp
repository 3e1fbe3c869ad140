/*
 * Codes a parsed item list into an lzr block, with modelled bits going into range-coder words and
 * the low bits of large offsets into a separate raw bit area. lzrcblock checks the whole list
 * before it touches the output, then runs lzrcini, lzrcitem for each item, lzrcbyte for the tail
 * and lzrcend on one lzrenc. Models, state and repeat offsets move on with every item, so items
 * must be coded in stream order. Lack of room only sets over during coding; lzrcend acts on it.
 */
#include "lzrc.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "lzrcx.h"

void lzrcini(lzrenc *e, unsigned char *out, size_t cap, unsigned b0) {
  lzrmodelsini(&e->m);
  e->low = (uint64_t)b0 * LZR_TOP;
  e->rng = LZR_TOP;
  e->out = out;
  e->cap = cap;
  e->wpos = 4;
  e->bpos = cap;
  e->over = cap < 4;
  // With cap below 4, bpos is raised to wpos so that neither area's room test can pass and nothing
  // is stored.
  if (e->over) e->bpos = e->wpos;
  e->bb = 0;
  e->bn = 0;
  e->state = 0;
  // Distance 1 is valid from position 1 on, so lzrcitem can read in[pos - rep[0]] before any match
  // is coded.
  for (int i = 0; i < 4; i++) e->rep[i] = 1;
}

static void lzrclen(lzrenc *e, unsigned r, unsigned pb, uint32_t len) {
  if (len == 2) {
    lzrcbit(e, &e->m.len2[r][pb], 1);
    return;
  }
  lzrcbit(e, &e->m.len2[r][pb], 0);
  const uint32_t v = len - 1;
  // Needs len of 3 or more here, as clz(0) is undefined. For len 10, v = 9 and s = 2: two 0 bits
  // and a 1, then the low bits 001.
  const unsigned s = 30 - (unsigned)__builtin_clz(v);  // v = 2^(s+1) + s + 1 low bits
  for (unsigned i = 0; i < s; i++) lzrcbit(e, &e->m.lenun[r][i], 0);
  lzrcbit(e, &e->m.lenun[r][s], 1);
  for (int i = (int)s; i >= 0; i--) lzrcbit(e, &e->m.lenbits[s][i], (v >> i) & 1);
}

static void lzrcoff(lzrenc *e, uint32_t len, uint32_t off) {
  uint16_t *const t = e->m.slot[lzrlenctx(len)];
  if (off < 16) {
    lzrctree(e, t, 8, off);
    return;
  }
  // For off 100, n = 3, slot = 4 * 8 + 4 = 36 and x = 4. Off 16 gets slot 16, right after the
  // direct values.
  const unsigned n = 28 - (unsigned)__builtin_clz(off);  // off = (8 + t) << n + x
  const unsigned slot = (n + 1) * 8 + ((off >> n) & 7);
  const uint32_t x = off & ((1u << n) - 1);
  lzrctree(e, t, 8, slot);
  if (n <= 4) {
    lzrctree(e, e->m.low[slot], n, x);
  } else {
    lzrctree(e, e->m.low[slot], 4, x >> (n - 4));
    lzrcraw(e, x, n - 4);
  }
}

void lzrcitem(lzrenc *e, const unsigned char *in, size_t pos, int32_t offset, uint32_t len) {
  lzrmodels *const m = &e->m;
  const unsigned s = e->state;
  const unsigned mb = in[pos - e->rep[0]];
  const unsigned pb = (unsigned)pos & 3;
  if (offset == 0) {
    lzrcbit(e, &m->ismatch[s][mb], 0);
    uint16_t *const lp = m->lit[in[pos - 1]];
    const unsigned c = in[pos];
    unsigned node = 1;
    int i = 7;
    if (s >= 5) {
      uint16_t *const ml = m->mlit[mb];
      for (; i >= 0; i--) {
        const unsigned b = (c >> i) & 1, x = (mb >> i) & 1;
        lzrcbit(e, &ml[x * 256 + node], b);
        node = 2 * node + b;
        // Once a bit differs from mb, the remaining bits continue from the same node in the
        // previous byte's tree.
        if (b != x) {
          i--;
          break;
        }
      }
    }
    for (; i >= 0; i--) {
      const unsigned b = (c >> i) & 1;
      lzrcbit(e, &lp[node], b);
      node = 2 * node + b;
    }
    e->state = lzrlitstate(s);
    return;
  }
  lzrcbit(e, &m->ismatch[s][mb], 1);
  if (offset > 0) {
    lzrcbit(e, &m->isrep[s], 0);
    lzrclen(e, s, pb, len);
    lzrcoff(e, len, (uint32_t)offset);
    e->rep[3] = e->rep[2];
    e->rep[2] = e->rep[1];
    e->rep[1] = e->rep[0];
    e->rep[0] = (uint32_t)offset;
    e->state = lzrmatchstate(s);
    return;
  }
  lzrcbit(e, &m->isrep[s], 1);
  const int i = -1 - offset;
  if (i == 0) {
    lzrcbit(e, &m->isrep0[s], 0);
    if (len == 1) {
      lzrcbit(e, &m->rep0long[s][pb], 1);
      e->state = lzrshortstate(s);
      return;
    }
    lzrcbit(e, &m->rep0long[s][pb], 0);
  } else {
    lzrcbit(e, &m->isrep0[s], 1);
    // Saved before the shifts overwrite it: repeats 5, 6, 7, 8 with offset -4 become 8, 5, 6, 7.
    const uint32_t t = e->rep[i];
    if (i == 1) {
      lzrcbit(e, &m->isrep1, 0);
    } else {
      lzrcbit(e, &m->isrep1, 1);
      lzrcbit(e, &m->isrep2, i == 3);
      if (i == 3) e->rep[3] = e->rep[2];
      e->rep[2] = e->rep[1];
    }
    e->rep[1] = e->rep[0];
    e->rep[0] = t;
  }
  lzrclen(e, s > 6 ? 12 : 9, pb, len);
  e->state = lzrrepstate(s);
}

int lzrcend(lzrenc *e) {
  for (int k = 0; k < 2; k++) {
    e->rng >>= 16;
    lzrcnorm(e);
  }
  lzrcadd(e, e->rng <= (1ull << 33) ? 1ull << 31 : 1ull << 32);
  lzrcword(e, (uint32_t)(e->low >> 32));
  if (e->bn) lzrcbitword(e);
  // Tested before nbit, which would wrap when bpos lies above cap.
  if (e->over) {
    std::fprintf(stderr, "%s:%s:%d:", "../dev/lz/lzopt_", "lzrcx", 259);
    std::fprintf(stderr, "Fatal: output buffer too small\n");
    std::fflush(stderr);
    std::exit(-1);
  }
  const size_t nbit = e->cap - e->bpos;
  // The two areas may overlap, hence memmove. With cap 100, wpos 24 and bpos 92, 8 bytes move,
  // total is 32 and the length word holds 28.
  std::memmove(e->out + e->wpos, e->out + e->bpos, nbit);
  const size_t total = e->wpos + nbit;
  const uint32_t a = (uint32_t)(total - 4);
  std::memcpy(e->out, &a, 4);
  return (int)total;
}

int lzrcblock(const unsigned char *in, uint32_t inlen, const lzritem *it, size_t nit, unsigned char *out, size_t cap) {
  if (inlen == 0) return nit ? -1 : 0;
  // The items must lead the decoder exactly to its tail.
  const int64_t qend = (int64_t)inlen - LZR_TAIL;
  {
    uint64_t q = 1;
    for (size_t k = 0; k < nit; k++) {
      const lzritem &t = it[k];
      // The qend test comes first so that inlen - q cannot wrap. Repeat offsets need no distance
      // check: each is 1 or an earlier offset already checked against a smaller q.
      if ((int64_t)q >= qend || t.len == 0 || t.len > inlen - q) return -1;
      if (t.offset == 0 && t.len != 1) return -1;
      if (t.offset > 0 && ((uint32_t)t.offset > q || t.len < 2)) return -1;
      if (t.offset < 0 && (t.offset < -4 || (t.len < 2 && t.offset != -1))) return -1;
      q += t.len;
    }
    if ((int64_t)q < qend) return -1;
  }
  std::unique_ptr<lzrenc> ep(new (std::nothrow) lzrenc);
  if (!ep) return -1;
  lzrenc *const e = ep.get();
  lzrcini(e, out, cap, in[0]);
  size_t pos = 1;
  for (size_t k = 0; k < nit; k++) {
    lzrcitem(e, in, pos, it[k].offset, it[k].len);
    pos += it[k].len;
  }
  for (; pos < inlen; pos++) lzrcbyte(e, in[pos]);
  return lzrcend(e);
}

int lzrc(lzparams *p) {
  switch ((unsigned)p->lev) {
    case 9: return lzrcx(p);
    default: return -1;
  }
}
