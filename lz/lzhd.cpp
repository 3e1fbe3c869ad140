#include "lzhd.h"

#include <cstring>

#include "lzhw.h"
#include "lzprim.h"
#include "mhd.h"

static inline uint32_t ld32(const unsigned char *p) { return lzld32(p); }

namespace {

// One of the four symbol streams: its decoded block, its chunk chain and, for the
// numbered streams, the extra-bit area of the current chunk.
struct hstream {
  unsigned char *buf;
  uint32_t pos, n;   // next symbol of the block, symbols in it
  uint32_t left;     // symbols of the current chunk not yet decoded
  uint32_t deflt, bs;
  const unsigned char *link;  // next link word
  hfreader rd;
  const unsigned char *eb;  // extra-bit area
  uint64_t ebit, ebend;     // bit position in it and its size in bits
};

struct lzhdstate {
  const unsigned char *in, *inend;
  hstream s[4];               // literal lengths, tokens, match lengths, offsets
  const unsigned char *raw;   // raw area of the current literal-length chunk
};

enum { SLIT, STOK, SML, SOFS };

// Reads the prefix varint at p, which must lie inside the stream; 0 when it does not.
static int vintrd(const unsigned char *p, const unsigned char *end, uint32_t *x) {
  if (p >= end) return 0;
  size_t len = lzvintsize(p[0]);
  if ((size_t)(end - p) < len) return 0;
  *x = lzgetvint(p);
  return (int)len;
}

// Opens the chunk that the stream's next link word names.
static int chunkopen(lzhdstate *d, int k) {
  hstream *s = &d->s[k];
  const unsigned char *in = d->in, *end = d->inend;
  if (end - s->link < 4) return -1;
  uint32_t lw = ld32(s->link);
  uint32_t off = lw & 0x7FFFFFFF;
  if (off < 24 || off > (uint64_t)(end - in) - 4) return -1;
  const unsigned char *q = in + off + 4;
  s->link = in + off;
  uint32_t count = s->deflt;
  if (lw & 0x80000000u) {
    int len = vintrd(q, end, &count);
    if (!len || count == 0 || count > s->deflt) return -1;
    q += len;
  }
  const unsigned char *hs = q;
  if (k != STOK) {
    unsigned nd = k == SLIT ? 2 : 1;
    if ((size_t)(end - q) < 4 * nd) return -1;
    const unsigned char *dw = q + 4 * (nd - 1);  // the word that locates the VexaHF data
    uint32_t dist = ld32(dw);
    if (dist < 4 || dist > (size_t)(end - dw)) return -1;
    hs = dw + dist;
    s->eb = q + 4 * nd;
    s->ebit = 0;
    s->ebend = (uint64_t)(hs - s->eb) * 8;
    if (k == SLIT) {
      uint32_t d1 = ld32(q);
      if (d1 > (size_t)(end - q)) return -1;
      d->raw = q + d1;
    }
  }
  if (mhdini(&s->rd, hs, (size_t)(end - hs)) != 0) return -1;
  s->left = count;
  return 0;
}

// Decodes the stream's next block into its buffer.
static int refill(lzhdstate *d, int k) {
  hstream *s = &d->s[k];
  if (s->left == 0 && chunkopen(d, k) != 0) return -1;
  uint32_t n = s->left < s->bs ? s->left : s->bs;
  if (mhdecb(&s->rd, n, s->buf) != 0) return -1;
  s->left -= n;
  s->pos = 0;
  s->n = n;
  return 0;
}

// The value of symbol sym with its extra bits from the stream's area.
static inline int number(lzhdstate *d, hstream *s, unsigned sym, uint64_t *x) {
  if (sym < 16) {
    *x = sym;
    return 0;
  }
  if (sym > 239) return -1;
  unsigned nb = (sym >> 3) - 1;
  if (s->ebit + nb > s->ebend) return -1;
  const unsigned char *p = s->eb + (s->ebit >> 3);
  uint64_t w = 0;
  if (d->inend - p >= 8)
    std::memcpy(&w, p, 8);
  else
    std::memcpy(&w, p, (size_t)(d->inend - p));
  uint32_t e = (uint32_t)((w >> (s->ebit & 7)) & ((1u << nb) - 1));
  s->ebit += nb;
  *x = ((uint64_t)(8 + (sym & 7)) << nb) | e;
  return 0;
}

// The next number of a length stream, refilling its block when used up.
static inline int lennum(lzhdstate *d, int k, uint64_t *x) {
  hstream *s = &d->s[k];
  if (s->pos == s->n && refill(d, k) != 0) return -1;
  return number(d, s, s->buf[s->pos++], x);
}

// Literals from the literal area, which lies in the output above op: each 16-byte
// move loads before it stores.
static inline void copylits(unsigned char *op, const unsigned char *lp, uint64_t c) {
  for (uint64_t i = 0; i < c; i += 16) {
    unsigned char t[16];
    std::memcpy(t, lp + i, 16);
    std::memcpy(op + i, t, 16);
  }
}

}  // namespace

int lzhdec(const unsigned char *in, uint32_t inlen, unsigned char *out, uint32_t outlen, unsigned lev) {
  const unsigned mmin = lev <= 1 ? 4 : lev == 9 ? 2 : 3;
  const uint64_t r = lev == 9 ? 512 : 192;
  if (inlen < 8) return outlen == 0 && inlen == 0 ? 0 : -1;
  unsigned char *const oend = out + outlen;
  const unsigned char *const inend = in + inlen;
  uint32_t w0 = ld32(in), w1 = ld32(in + 4);
  uint32_t tailn = w1 < LZH_TAIL ? w1 : (uint32_t)LZH_TAIL;
  if (w0 > inlen || inlen - w0 < tailn) return -1;
  const unsigned char *tail = in + w0;
  if (outlen <= LZH_TAIL) {
    if (tailn < outlen) return -1;
    std::memcpy(out, tail, outlen);
    return (int)inlen;
  }
  if (inlen < 24 || w1 < LZH_TAIL || w1 > outlen) return -1;

  // Literals go to the top of the output, 15 bytes below its end, so that the
  // wide copies of the token loop never overwrite one not yet read.
  uint32_t nlit = w1 - LZH_TAIL;
  unsigned char *lp = oend - nlit - 15;
  const unsigned char *litend = lp + nlit;
  if (nlit && !mhdec(tail + LZH_TAIL, (uint32_t)(inend - tail - LZH_TAIL), LZH_LITBS, lp, (int)nlit))
    return -1;

  static_assert(LZH_TOKBS == 11264 && LZH_LENBS == 16384, "block buffers");
  unsigned char tokbuf[LZH_TOKBS], ofsbuf[LZH_TOKBS], litbuf[LZH_LENBS], mlbuf[LZH_LENBS];
  lzhdstate d;
  std::memset(&d, 0, sizeof d);
  d.in = in;
  d.inend = inend;
  unsigned char *bufs[4] = {litbuf, tokbuf, mlbuf, ofsbuf};
  const uint32_t defl[4] = {LZH_LITN, LZH_TOKN, LZH_MLN, LZH_OFSN};
  const uint32_t bss[4] = {LZH_LENBS, LZH_TOKBS, LZH_LENBS, LZH_TOKBS};
  for (int k = 0; k < 4; k++) {
    d.s[k].buf = bufs[k];
    d.s[k].deflt = defl[k];
    d.s[k].bs = bss[k];
    d.s[k].link = in + 8 + 4 * k;
  }
  hstream *const ts = &d.s[STOK], *const os = &d.s[SOFS];
  uint32_t rec[4] = {1, 1, 1, 1};
  unsigned char *op = out;
  // The token position and the offsets' extra bits live in locals; the stream
  // records see them only around a refill.
  uint32_t tpos = 0, tn = 0;
  const unsigned char *oeb = nullptr;
  uint64_t obit = 0, obend = 0, obfast = 0;
  // A token without an escaped literal count adds at most 6 literals; below lpfast
  // its literal move reads inside the area and its slack.
  const unsigned char *const lpfast = litend - 6;

  for (;;) {
    if (tpos == tn) {
      // Tokens and offsets come one to one, so both refill together.
      os->ebit = obit;
      if (refill(&d, STOK) != 0 || refill(&d, SOFS) != 0 || os->n != ts->n) return -1;
      tpos = 0;
      tn = ts->n;
      oeb = os->eb;
      obit = os->ebit;
      obend = os->ebend;
      // Below obfast an 8-byte load of extra bits stays inside the stream.
      uint64_t room = (uint64_t)(inend - oeb);
      obfast = room < 8 ? 0 : (room - 8) * 8;
      if (obfast > obend) obfast = obend;
    }
    unsigned t = tokbuf[tpos];
    unsigned osym = ofsbuf[tpos++];
    uint64_t v = osym;
    if (osym >= 16) {
      if (osym > 239) return -1;
      unsigned nb = (osym >> 3) - 1;
      uint64_t w;
      if (obit + nb <= obfast) {
        w = lzld64(oeb + (obit >> 3));
      } else {
        if (obit + nb > obend) return -1;
        const unsigned char *q = oeb + (obit >> 3);
        w = 0;
        std::memcpy(&w, q, (size_t)(inend - q) < 8 ? (size_t)(inend - q) : 8);
      }
      v = ((uint64_t)(8 + (osym & 7)) << nb) | ((w >> (obit & 7)) & ((1u << nb) - 1));
      obit += nb;
    }
    uint64_t dist;
    if (v >= 5) {
      dist = v - 4;
      rec[3] = rec[2]; rec[2] = rec[1]; rec[1] = rec[0]; rec[0] = (uint32_t)dist;
    } else {
      switch (v) {
        case 0: dist = rec[0]; break;
        case 1: dist = rec[1]; rec[1] = rec[0]; rec[0] = (uint32_t)dist; break;
        case 2: dist = rec[2]; rec[2] = rec[1]; rec[1] = rec[0]; rec[0] = (uint32_t)dist; break;
        case 3: dist = rec[3]; rec[3] = rec[2]; rec[2] = rec[1]; rec[1] = rec[0]; rec[0] = (uint32_t)dist; break;
        default: dist = 0; break;  // the end token
      }
    }

    const unsigned m = t & 31, l = t >> 5;
    uint64_t mlen = mmin + m;
    if (m == 31) {
      uint64_t x;
      if (lennum(&d, SML, &x) != 0) return -1;
      mlen += x;
    }

    // The fast moves, 16 bytes wide, fit when the output has room for 6 literals,
    // the match and 16 bytes.
    if (__builtin_expect(t < 0xE0 && lp <= lpfast && (uint64_t)(oend - op) >= mlen + 22, 1)) {
      const unsigned c = l;
      // Literals from the area above op, each 16-byte move loaded before it is
      // stored. With no literals the move is harmless too: the match that
      // follows keeps the area at least 17 bytes ahead.
      unsigned char lt[16];
      std::memcpy(lt, lp, 16);
      std::memcpy(op, lt, 16);
      lp += c;
      op += c;
      if (dist - 1 >= (uint64_t)(op - out)) {
        // The end token has no offset: the rest of the block is the raw tail.
        size_t rest = (size_t)(oend - op);
        if (v != 4 || rest > tailn) return -1;
        std::memcpy(op, tail, rest);
        return (int)inlen;
      }
      const unsigned char *ms = op - dist;
      if (dist >= 16) {
        // No move writes more than 15 bytes past the match, where literals may wait.
        // While the literal area is 32 bytes ahead, the second move needs no test
        // on the length.
        lzcopy16(op, ms);
        if (__builtin_expect(lp - op >= 32, 1) || mlen > 16) {
          lzcopy16(op + 16, ms + 16);
          for (uint64_t k = 32; k < mlen; k += 16) lzcopy16(op + k, ms + k);
        }
      } else if (dist >= 8) {
        lzcopyfar(op, dist, mlen);
      } else {
        lzcopynear(op, dist, mlen);
      }
      op += mlen;
      continue;
    }

    // Escaped lengths, long literal runs, the end token and the last bytes of
    // the output, each checked.
    uint64_t c = l;
    const unsigned char *src = lp;
    if (l == 7) {
      uint64_t x;
      if (lennum(&d, SLIT, &x) != 0) return -1;
      c += x;
      if (c > r) {
        src = d.raw;
        if ((uint64_t)(inend - src) < c) return -1;
        if ((uint64_t)(oend - op) < c) return -1;
        if ((uint64_t)(inend - src) >= c + 15 && (uint64_t)(oend - op) >= c + 15) {
          lzwild16(op, src, c);
        } else {
          std::memcpy(op, src, c);
        }
        d.raw += c;
        op += c;
        c = 0;
      }
    }
    if (c) {
      if ((uint64_t)(litend - lp) < c || (uint64_t)(oend - op) < c) return -1;
      // The literal area ends 15 bytes below the output's end, so its reads may run
      // 15 bytes past; the writes need that room too.
      if ((uint64_t)(oend - op) >= c + 15) {
        copylits(op, lp, c);
      } else {
        std::memmove(op, lp, c);
      }
      lp += c;
      op += c;
    }
    if (v == 4) {
      // End token: the rest of the block is the raw tail.
      size_t rest = (size_t)(oend - op);
      if (rest > tailn) return -1;
      std::memcpy(op, tail, rest);
      return (int)inlen;
    }
    if (dist > (size_t)(op - out) || mlen > (uint64_t)(oend - op)) return -1;
    if (dist >= 16 && (uint64_t)(oend - op) >= mlen + 16) {
      const unsigned char *ms = op - dist;
      lzcopy16(op, ms);
      if (mlen > 32)
        lzwild16(op + 16, ms + 16, mlen - 16);
      else if (mlen > 16)
        lzcopy16(op + mlen - 16, ms + mlen - 16);  // ends at the match end; reads only bytes already final
    } else {
      lzcopymatch(op, dist, mlen, (size_t)(oend - op));
    }
    op += mlen;
  }
}

int lzhd(lzparams *p) {
  return lzhdec(p->in, (uint32_t)p->inlen, p->out, (uint32_t)p->outlen, (unsigned)p->lev);
}
