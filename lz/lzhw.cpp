#include "lzhw.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "lzprim.h"
#include "mhc.h"

static inline void st32(unsigned char *p, uint32_t v) { lzst32(p, v); }
static inline void st64(unsigned char *p, uint64_t v) { std::memcpy(p, &v, 8); }

// Each buffer holds one default chunk and slack for wide stores.
static const size_t SLACK = 16;

int lzhwini(lzhwriter *wr, const unsigned char *in, uint32_t inlen, unsigned char *out, uint32_t outlen,
            unsigned mmin, unsigned r) {
  std::memset(wr, 0, sizeof *wr);
  void **slots[12] = {(void **)&wr->lit.sym, (void **)&wr->lit.nbits, (void **)&wr->lit.bits,
                      (void **)&wr->runlen, (void **)&wr->runstart, (void **)&wr->tok,
                      (void **)&wr->ml.sym, (void **)&wr->ml.nbits, (void **)&wr->ml.bits,
                      (void **)&wr->ofs.sym, (void **)&wr->ofs.nbits, (void **)&wr->ofs.bits};
  const size_t sizes[12] = {LZH_LITN + SLACK, LZH_LITN + SLACK, 4 * (LZH_LITN + SLACK),
                            4 * (LZH_LITN + SLACK), 4 * (LZH_LITN + SLACK), LZH_TOKN + SLACK,
                            LZH_MLN + SLACK, LZH_MLN + SLACK, 4 * (LZH_MLN + SLACK),
                            LZH_OFSN + SLACK, LZH_OFSN + SLACK, 4 * (LZH_OFSN + SLACK)};
  for (int i = 0; i < 12; i++) {
    *slots[i] = std::malloc(sizes[i]);
    if (!*slots[i]) {
      lzhwfree(wr);
      return -1;
    }
  }
  wr->in = in;
  wr->inend = in + inlen;
  wr->out = out;
  wr->oend = out + outlen;
  wr->mmin = mmin;
  wr->r = r;
  if (outlen < 24) {
    wr->fail = 1;
    wr->w = wr->b = out;
    return 0;
  }
  std::memset(out, 0, 24);  // words of streams that get no chunk stay 0
  wr->w = out + 24;
  wr->b = wr->oend;
  for (int k = 0; k < 4; k++) wr->link[k] = out + 8 + 4 * k;
  return 0;
}

void lzhwfree(lzhwriter *wr) {
  void *bufs[12] = {wr->lit.sym, wr->lit.nbits, wr->lit.bits, wr->runlen, wr->runstart, wr->tok,
                    wr->ml.sym,  wr->ml.nbits,  wr->ml.bits,  wr->ofs.sym, wr->ofs.nbits, wr->ofs.bits};
  for (void *p : bufs) std::free(p);
  wr->lit = wr->ml = wr->ofs = lzhnums{};
  wr->runlen = wr->runstart = nullptr;
  wr->tok = nullptr;
}

// Opens a chunk of stream k at W: the pending link points to it, its first word is
// the stream's next pending link, then the count when it is the last chunk.
// Returns the position after the count, or nullptr when even that does not fit.
static unsigned char *chunkopen(lzhwriter *wr, int k, uint32_t count, bool last) {
  if (wr->b - wr->w < 9) return nullptr;
  st32(wr->link[k], (uint32_t)(wr->w - wr->out) | (last ? 0x80000000u : 0));
  st32(wr->w, 0);
  wr->link[k] = wr->w;
  return last ? lzputvint(wr->w + 4, count) : wr->w + 4;
}

// Packs the extra bits of count symbols after p, least significant bit first;
// returns the first byte after the last packed bit, or nullptr when the area and
// the 8 bytes of its last store do not fit below B.
static unsigned char *packbits(lzhwriter *wr, const lzhnums *s, uint32_t count, unsigned char *p) {
  uint64_t total = 0;
  for (uint32_t i = 0; i < count; i++) total += s->nbits[i];
  if ((uint64_t)(wr->b - p) < total / 8 + 8) return nullptr;
  uint64_t acc = 0;
  unsigned nb = 0;
  for (uint32_t i = 0; i < count; i++) {
    acc |= (uint64_t)s->bits[i] << nb;
    nb += s->nbits[i];
    st64(p, acc);
    unsigned k = nb >> 3;
    p += k;
    acc = k ? acc >> (8 * k) : acc;
    nb &= 7;
  }
  return p + (nb ? 1 : 0);
}

// Codes count symbols with VexaHF at p, below B; nullptr when they do not fit.
static unsigned char *hfput(lzhwriter *wr, const unsigned char *sym, uint32_t count, unsigned bs,
                            unsigned char *p) {
  if (p >= wr->b) return nullptr;
  unsigned char *e = mheenc(sym, count, bs, p, wr->b);
  return e == p ? nullptr : e;
}

static void flushtok(lzhwriter *wr, bool last) {
  uint32_t n = wr->ntok;
  wr->ntok = 0;
  if (wr->fail) return;
  unsigned char *p = chunkopen(wr, 1, n, last);
  unsigned char *e = p ? hfput(wr, wr->tok, n, LZH_TOKBS, p) : nullptr;
  if (!e) {
    wr->fail = 1;
    return;
  }
  wr->w = e;
}

// Offsets (k = 3) and match lengths (k = 2): a distance word, the extra bits, the symbols.
static void flushnum(lzhwriter *wr, int k, lzhnums *s, uint32_t *count, unsigned bs, bool last) {
  uint32_t n = *count;
  *count = 0;
  if (wr->fail) return;
  unsigned char *d = chunkopen(wr, k, n, last);
  unsigned char *hs = d ? packbits(wr, s, n, d + 4) : nullptr;
  unsigned char *e = hs ? hfput(wr, s->sym, n, bs, hs) : nullptr;
  if (!e) {
    wr->fail = 1;
    return;
  }
  st32(d, (uint32_t)(hs - d));
  wr->w = e;
}

// Literal lengths: two distance words, the extra bits, the symbols, then the raw
// area with the runs too long for the literal area.
static void flushlit(lzhwriter *wr, bool last) {
  uint32_t n = wr->nlit;
  wr->nlit = 0;
  if (wr->fail) return;
  unsigned char *d1 = chunkopen(wr, 0, n, last);
  unsigned char *hs = d1 && wr->b - d1 >= 8 ? packbits(wr, &wr->lit, n, d1 + 8) : nullptr;
  unsigned char *e = hs ? hfput(wr, wr->lit.sym, n, LZH_LENBS, hs) : nullptr;
  if (!e) {
    wr->fail = 1;
    return;
  }
  st32(d1 + 4, (uint32_t)(hs - (d1 + 4)));
  st32(d1, (uint32_t)(e - d1));
  for (uint32_t i = 0; i < n; i++) {
    uint32_t c = wr->runlen[i];
    if (c <= wr->r) continue;
    if ((size_t)(wr->b - e) < c) {
      wr->fail = 1;
      return;
    }
    std::memcpy(e, wr->in + wr->runstart[i], c);
    e += c;
  }
  wr->w = e;
}

static inline void putnum(lzhnums *s, uint32_t i, uint32_t x) {
  unsigned nb;
  s->sym[i] = (unsigned char)lzhnumsym(x, &nb);
  s->nbits[i] = (unsigned char)nb;
  s->bits[i] = nb ? x & ((1u << nb) - 1) : 0;
}

// Stages bytes a..e below B, last byte lowest, so that the staging area holds the
// literals in reverse order.
static void stage(lzhwriter *wr, const unsigned char *a, const unsigned char *e) {
  size_t c = (size_t)(e - a);
  if (wr->fail) return;
  if ((size_t)(wr->b - wr->w) < c) {
    wr->fail = 1;
    return;
  }
  unsigned char *q = wr->b;
  while (e - a >= 8) {
    uint64_t v;
    std::memcpy(&v, a, 8);
    q -= 8;
    st64(q, __builtin_bswap64(v));
    a += 8;
  }
  while (a < e) *--q = *a++;
  wr->b = q;
}

// The token byte and the numbers of one token, in the order the decoder reads them.
static void puttok(lzhwriter *wr, const unsigned char *a, const unsigned char *s, unsigned m, uint32_t mlx,
                   uint32_t v) {
  uint32_t c = (uint32_t)(s - a);
  unsigned l = c < 7 ? c : 7;
  wr->tok[wr->ntok++] = (unsigned char)((l << 5) | m);
  if (wr->ntok == LZH_TOKN) flushtok(wr, false);
  if (m == 31) {
    putnum(&wr->ml, wr->nml++, mlx);
    if (wr->nml == LZH_MLN) flushnum(wr, 2, &wr->ml, &wr->nml, LZH_LENBS, false);
  }
  if (l == 7) {
    uint32_t i = wr->nlit++;
    putnum(&wr->lit, i, c - 7);
    wr->runlen[i] = c;
    wr->runstart[i] = (uint32_t)(a - wr->in);
    if (wr->nlit == LZH_LITN) flushlit(wr, false);
  }
  if (l < 7 || c <= wr->r) stage(wr, a, s);
  putnum(&wr->ofs, wr->nofs++, v);
  if (wr->nofs == LZH_OFSN) flushnum(wr, 3, &wr->ofs, &wr->nofs, LZH_TOKBS, false);
}

void lzhwtok(lzhwriter *wr, const unsigned char *a, const unsigned char *s, uint32_t len, uint32_t v) {
  uint32_t x = len - wr->mmin;
  if (x < 31)
    puttok(wr, a, s, x, 0, v);
  else
    puttok(wr, a, s, 31, x - 31, v);
}

int lzhwend(lzhwriter *wr, const unsigned char *a, const unsigned char *e) {
  puttok(wr, a, e, 0, 0, 4);
  stage(wr, e, wr->inend);
  if (wr->nlit) flushlit(wr, true);
  if (wr->ntok) flushtok(wr, true);
  if (wr->nml) flushnum(wr, 2, &wr->ml, &wr->nml, LZH_LENBS, true);
  if (wr->nofs) flushnum(wr, 3, &wr->ofs, &wr->nofs, LZH_TOKBS, true);
  lzhwfree(wr);
  if (wr->fail) return 0;
  unsigned char *out = wr->out, *w = wr->w, *b = wr->b;
  uint32_t n = (uint32_t)(wr->oend - b);
  st32(out, (uint32_t)(w - out));
  st32(out + 4, n);
  std::reverse(b, wr->oend);
  if (n <= LZH_TAIL) {
    std::memmove(w, b, n);
    return (int)(w + n - out);
  }
  // The raw tail must not land on the literals still to be coded.
  if (b - w < (ptrdiff_t)LZH_TAIL) return 0;
  std::memcpy(w, wr->oend - LZH_TAIL, LZH_TAIL);
  unsigned char *p = w + LZH_TAIL;
  if (p >= b) return 0;
  unsigned char *end = mheenc(b, n - LZH_TAIL, LZH_LITBS, p, b);
  return end == p ? 0 : (int)(end - out);
}
