/*
 * Codes the input in blocks of seg_anx bytes, each in one of three forms told apart by the u16 in
 * front: a repeated byte, a raw copy or a tANS block. anstenc tries tansb_enc on a block and
 * stores it raw when the result is not shorter; anstdec takes the matching way back. The tANS
 * block uses the table builders and bit stream of the 4096-entry coder with 2048 entries and four
 * states. The block size is not in the stream, so seg_anx must be the same on both sides.
 */
#include "tanst.h"

#include <cstdint>
#include <cstring>

#include "ans.h"
#include "ansc.h"
#include "anst.h"
#include "head_brisal.h"
#include "tans.h"

namespace {
// States run from 2048 to 4095, so 12 bits hold one.
enum { TLOG = 11, TSIZE = 1 << TLOG, SBITS = 12 };
}

int tansb_enc(const unsigned char *in, int len, unsigned char *out, unsigned char *outend) {
  if (len < 1) return 0;
  uint32_t count[256], f32[256];
  int n = anscount(in, len, count);
  // A return of 1 cannot be taken for a coded length: the count byte and the word with the 48
  // state bits already need 9 bytes.
  if (count[n - 1] == (uint32_t)len) return 1;
  ansscale(count, n, len, f32);
  uint16_t f[256];
  for (int s = 0; s < n; s++) f[s] = (uint16_t)f32[s];
  // headwrx is given no end, so its room is tested here.
  if (outend - out < 1 + 2 * n) return 0;
  unsigned char *h = headwrx(f, n, out);
  tansenc *t = new tansenc;
  tans_make_encode_table(f, n, TLOG, t);
  tansbw w = {0, 0, outend, h, 0};
  auto enc = [t, &w](uint32_t v, unsigned s) {
    int nb = t->nb0[s] - (v < t->lim[s]);
    tansput(&w, v & ((1u << nb) - 1), nb);
    return (uint32_t)t->next[t->base[s] + (int)(v >> nb)];
  };
  // State q mod 4 codes position q: the len mod 4 last positions first, then groups of
  // four with the states in registers.
  uint32_t x[4] = {TSIZE, TSIZE, TSIZE, TSIZE};
  int q = len - 1;
  // With len = 6, position 5 goes to state 1 and position 4 to state 0, which leaves q = 3 for the
  // groups of four.
  for (; q >= (len & ~3); q--) x[q & 3] = enc(x[q & 3], in[q]);
  uint32_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  for (; q >= 3; q -= 4) {
    x3 = enc(x3, in[q]);
    x2 = enc(x2, in[q - 1]);
    x1 = enc(x1, in[q - 2]);
    x0 = enc(x0, in[q - 3]);
  }
  delete t;
  tansput(&w, x3, SBITS);
  tansput(&w, x2, SBITS);
  tansput(&w, x1, SBITS);
  tansput(&w, x0, SBITS);
  unsigned char *p = tansflush(&w);
  if (!p) return 0;
  std::memmove(h, p, (size_t)(outend - p));
  return (int)(h + (outend - p) - out);
}

int tansb_dec(const unsigned char *in, int inlen, unsigned char *out, int outlen) {
  const unsigned char *end = in + inlen;
  uint16_t f[256];
  int n;
  const unsigned char *p;
  if (inlen >= 1 + 2 * 256) {
    p = headrdx(f, in, &n);
  } else {
    // A short block's header is read from a padded copy, so nothing past the block is read.
    unsigned char tmp[1 + 2 * 256] = {};
    if (inlen < 1) return -1;
    std::memcpy(tmp, in, (size_t)inlen);
    p = headrdx(f, tmp, &n);
    // A header that ran on into the zero padding belongs to a block that was cut short.
    if (p && p - tmp > inlen) p = nullptr;
    if (p) p = in + (p - tmp);
  }
  if (!p || cbsum(f, n) != TSIZE) return -1;
  tansdent t[TSIZE];
  tans_make_decode_table(f, n, TLOG, t);
  tansbr r;
  tansopen(&r, p, end);
  uint32_t x[4];
  for (int j = 0; j < 4; j++) x[j] = tansget(&r, SBITS);
  // A 12-bit value cannot exceed 4095, so the lower bound is enough to keep v - 2048 inside the
  // table.
  for (int j = 0; j < 4; j++)
    if (x[j] < TSIZE) return -1;
  auto dec = [&t, &r](uint32_t v, unsigned char *o) {
    tansdent e = t[v - TSIZE];
    *o = e.sym;
    return e.base + tansget(&r, e.nb);
  };
  uint32_t x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  int q = 0;
  for (; q + 4 <= outlen; q += 4) {
    x0 = dec(x0, out + q);
    x1 = dec(x1, out + q + 1);
    x2 = dec(x2, out + q + 2);
    x3 = dec(x3, out + q + 3);
  }
  x[0] = x0, x[1] = x1, x[2] = x2, x[3] = x3;
  for (; q < outlen; q++) x[q & 3] = dec(x[q & 3], out + q);
  // The block's length is known here, so the words must also end exactly at its end.
  int ok = !r.bad && r.p == end;
  for (int j = 0; j < 4; j++) ok &= x[j] == TSIZE;
  return ok ? 0 : -1;
}

int anstenc(const unsigned char *in, int len, unsigned char *out, unsigned char *outend) {
  int bs = seg_anx;
  if (bs < 1 || bs > 65535 || len < 0) return 0;
  unsigned char *p = out;
  for (int pos = 0; pos < len; pos += bs) {
    int bl = len - pos < bs ? len - pos : bs;
    // The smallest block is 3 bytes, a u16 and one repeated byte.
    if (outend - p < 3) return 0;
    // A coded block must come out shorter than the block, else it is stored raw.
    unsigned char *lim = outend - p - 2 < bl ? outend : p + 2 + bl;
    int r = tansb_enc(in + pos, bl, p + 2, lim);
    if (r == 1) {
      ansst16(p, 1);
      p[2] = in[pos];
      p += 3;
    } else if (r > 0 && r < bl) {
      ansst16(p, (uint16_t)r);
      p += 2 + r;
    } else {
      // The failed attempt may have left bytes after p + 2; the raw copy overwrites them.
      if (outend - p - 2 < bl) return 0;
      ansst16(p, (uint16_t)bl);
      std::memcpy(p + 2, in + pos, (size_t)bl);
      p += 2 + bl;
    }
  }
  return (int)(p - out);
}

int anstdec(const unsigned char *in, unsigned char *out, int outlen) {
  int bs = seg_anx;
  if (bs < 1 || bs > 65535 || outlen < 0) return -1;
  const unsigned char *p = in;
  for (int pos = 0; pos < outlen; pos += bs) {
    // Must split as the encoder did: 10 bytes with seg_anx = 4 give blocks of 4, 4 and 2.
    int bl = outlen - pos < bs ? outlen - pos : bs;
    int v = ansld16(p);
    // Tested before bl, though for a one-byte block both match; the byte follows the u16 either
    // way.
    if (v == 1) {
      std::memset(out + pos, p[2], (size_t)bl);
      p += 3;
    } else if (v == bl) {
      std::memcpy(out + pos, p + 2, (size_t)bl);
      p += 2 + bl;
    } else {
      if (tansb_dec(p + 2, v, out + pos, bl)) return -1;
      p += 2 + v;
    }
  }
  return (int)(p - in);
}
