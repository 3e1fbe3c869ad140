#include "lzrd.h"

#include <memory>
#include <new>

#include "lzprim.h"
#include "lzr.h"

#define LZR_INLINE inline __attribute__((always_inline))

namespace {

// The coder's registers. Words are read upwards from ip and the bit area
// downwards from bp; neither may pass the other, so a damaged block cannot make
// them read outside it. A read that would sets bad and yields zeros.
struct rcdec {
  uint64_t rng, code;
  const unsigned char *ip, *bp;
  uint64_t bb;  // bit-area bits loaded, from the top
  unsigned bn;
  unsigned bad;
};

LZR_INLINE void norm(rcdec &d) {
  if (d.rng < (1ull << 32)) {
    uint32_t w = 0;
    if (d.bp - d.ip >= 4) {
      w = lzld32(d.ip);
      d.ip += 4;
    } else {
      d.bad = 1;
    }
    d.rng <<= 32;
    d.code = (d.code << 32) | w;
  }
}

LZR_INLINE unsigned bit(rcdec &d, uint16_t *p) {
  norm(d);
  const unsigned pr = *p;
  const uint64_t bound = (d.rng >> LZR_PBITS) * pr;
  if (d.code < bound) {
    d.rng = bound;
    *p = (uint16_t)(pr + ((LZR_PONE - pr) >> LZR_PSHIFT));
    return 0;
  }
  d.code -= bound;
  d.rng -= bound;
  *p = (uint16_t)(pr - (pr >> LZR_PSHIFT));
  return 1;
}

// The same without a branch on the bit, for the bits of literals, slots, offset
// and length trees, which are the least predictable. pr is *p, which a caller
// may load early.
LZR_INLINE unsigned bitnb(rcdec &d, uint16_t *p, unsigned pr) {
  norm(d);
  const uint64_t bound = (d.rng >> LZR_PBITS) * pr;
  const unsigned b = d.code >= bound;
  const uint64_t mask = 0 - (uint64_t)b;
  d.code -= bound & mask;
  d.rng = (bound & ~mask) | ((d.rng - bound) & mask);
  const unsigned m = (unsigned)mask;
  *p = (uint16_t)(pr - ((pr >> LZR_PSHIFT) & m) + (((LZR_PONE - pr) >> LZR_PSHIFT) & ~m));
  return b;
}
LZR_INLINE unsigned bitnb(rcdec &d, uint16_t *p) { return bitnb(d, p, *p); }

// The rest of a literal from node on, through the 8-bit tree t. Both children's
// probabilities are loaded before the bit is known, which takes the load off
// the chain from one bit to the next.
LZR_INLINE unsigned littree(rcdec &d, uint16_t *t, unsigned node) {
  unsigned pr = t[node];
  while (node < 128) {
    const unsigned c0 = t[2 * node], c1 = t[2 * node + 1];
    const unsigned b = bitnb(d, &t[node], pr);
    node = 2 * node + b;
    pr = b ? c1 : c0;
  }
  return 2 * node + bitnb(d, &t[node]);
}

// k bits through a tree of 2^k leaves.
LZR_INLINE unsigned tree(rcdec &d, uint16_t *t, unsigned k) {
  unsigned node = 1;
  for (unsigned i = 0; i < k; i++) node = 2 * node + bitnb(d, &t[node]);
  return node - (1u << k);
}

// k (1 to 26) bits of the bit area, loaded a byte at a time so that no byte
// beyond the bits needed is touched.
unsigned raw(rcdec &d, unsigned k) {
  while (d.bn < k) {
    if (d.bp <= d.ip) {
      d.bad = 1;
      return 0;
    }
    d.bp--;
    d.bb |= (uint64_t)*d.bp << (56 - d.bn);
    d.bn += 8;
  }
  const unsigned v = (unsigned)(d.bb >> (64 - k));
  d.bb <<= k;
  d.bn -= k;
  return v;
}

// Length with row r; 0 when the zero count runs past its models.
LZR_INLINE uint64_t length(rcdec &d, lzrmodels *m, unsigned r, unsigned pb) {
  if (bit(d, &m->len2[r][pb])) return 2;
  unsigned s = 0;
  while (!bit(d, &m->lenun[r][s]))
    if (++s == 32) return 0;
  uint64_t v = 1;
  for (int i = (int)s; i >= 0; i--) v = 2 * v + bitnb(d, &m->lenbits[s][i]);
  return v + 1;
}

}  // namespace

int lzrdec(const unsigned char *in, uint32_t inlen, unsigned char *out, uint32_t outlen) {
  if (outlen == 0) return 0;
  if (inlen < 12) return -1;
  const uint32_t a = lzld32(in);
  if (a < 8 || a > inlen - 4) return -1;
  rcdec d;
  d.code = ((uint64_t)lzld32(in + 4) << 32) | lzld32(in + 8);
  d.ip = in + 12;
  d.bp = in + a + 4;
  d.bb = 0;
  d.bn = 0;
  d.bad = 0;
  d.rng = LZR_TOP;
  const uint64_t b0 = d.code / LZR_TOP;
  if (b0 > 255) return -1;
  d.code -= b0 * LZR_TOP;
  out[0] = (unsigned char)b0;
  uint64_t q = 1;

  // Signed: a block of up to 16 bytes has no items.
  const int64_t qend = (int64_t)outlen - LZR_TAIL;
  if ((int64_t)q < qend) {
    std::unique_ptr<lzrmodels> mp(new (std::nothrow) lzrmodels);
    if (!mp) return -1;
    lzrmodels *const m = mp.get();
    // The literal tables of a context are set up when it is first met, which
    // keeps small blocks from paying for all of them.
    lzrmodelsinismall(m);
    unsigned char litready[256] = {0}, mlitready[256] = {0};
    unsigned st = 0;
    uint64_t r0 = 1, r1 = 1, r2 = 1, r3 = 1;
    do {
      const unsigned mb = out[q - r0];
      uint64_t len;
      if (!bit(d, &m->ismatch[st][mb])) {
        const unsigned ctx = out[q - 1];
        uint16_t *const lp = m->lit[ctx];
        if (!litready[ctx]) {
          lzrfill(m->lit[ctx], LZR_P0);
          litready[ctx] = 1;
        }
        unsigned node = 1;
        if (st < 5) {
          node = littree(d, lp, 1);
        } else {
          uint16_t *const ml = m->mlit[mb];
          if (!mlitready[mb]) {
            lzrfill(m->mlit[mb], LZR_P0);
            mlitready[mb] = 1;
          }
          unsigned mm = mb;
          do {
            const unsigned b = (mm >> 7) & 1;
            mm <<= 1;
            const unsigned x = bitnb(d, &ml[b * 256 + node]);
            node = 2 * node + x;
            if (x != b) {
              if (node < 256) node = littree(d, lp, node);
              break;
            }
          } while (node < 256);
        }
        out[q++] = (unsigned char)node;
        st = lzrlitstate(st);
        if (d.bad) return -1;
        continue;
      }
      const unsigned pb = (unsigned)q & 3;
      if (!bit(d, &m->isrep[st])) {
        len = length(d, m, st, pb);
        if (len == 0) return -1;
        const unsigned slot = tree(d, m->slot[lzrlenctx(len)], 8);
        uint64_t off;
        if (slot < 16) {
          off = slot;
        } else {
          const unsigned n = slot / 8 - 1;
          uint64_t x;
          if (n <= 4) {
            x = tree(d, m->low[slot], n);
          } else {
            x = (uint64_t)tree(d, m->low[slot], 4) << (n - 4);
            x |= raw(d, n - 4);
          }
          off = ((uint64_t)(8 + (slot & 7)) << n) + x;
        }
        if (off == 0 || off > q) return -1;
        r3 = r2;
        r2 = r1;
        r1 = r0;
        r0 = off;
        st = lzrmatchstate(st);
      } else if (!bit(d, &m->isrep0[st])) {
        if (bit(d, &m->rep0long[st][pb])) {
          out[q] = out[q - r0];
          q++;
          st = lzrshortstate(st);
          if (d.bad) return -1;
          continue;
        }
        len = length(d, m, st > 6 ? 12 : 9, pb);
        st = lzrrepstate(st);
      } else {
        uint64_t t;
        if (!bit(d, &m->isrep1)) {
          t = r1;
        } else {
          if (!bit(d, &m->isrep2)) {
            t = r2;
          } else {
            t = r3;
            r3 = r2;
          }
          r2 = r1;
        }
        r1 = r0;
        r0 = t;
        len = length(d, m, st > 6 ? 12 : 9, pb);
        st = lzrrepstate(st);
      }
      if (d.bad) return -1;
      const uint64_t left = outlen - q;
      if (len == 0 || len > left) return -1;
      if (len + 15 <= left) {
        if (r0 >= 8) lzcopyfar(out + q, r0, len);
        else lzcopynear(out + q, r0, len);
      } else {
        unsigned char *op = out + q;
        const unsigned char *src = op - r0;
        for (uint64_t i = 0; i < len; i++) op[i] = src[i];
      }
      q += len;
    } while ((int64_t)q < qend);
  }

  while (q < outlen) {
    d.rng >>= 8;
    const uint64_t b = d.code / d.rng;
    if (b > 255) return -1;
    d.code -= b * d.rng;
    out[q++] = (unsigned char)b;
    norm(d);
  }
  return d.bad ? -1 : (int)inlen;
}

int lzrd(lzparams *p) { return lzrdec(p->in, (uint32_t)p->inlen, p->out, (uint32_t)p->outlen); }
