#include "tanst.h"

#include <cstdint>
#include <cstring>

#include "ans.h"
#include "ansc.h"
#include "anst.h"
#include "head_brisal.h"
#include "tans.h"

namespace {
enum { TLOG = 11, TSIZE = 1 << TLOG, SBITS = 12 };
}

int tansb_enc(const unsigned char *in, int len, unsigned char *out, unsigned char *outend) {
  if (len < 1) return 0;
  uint32_t count[256], f32[256];
  int n = anscount(in, len, count);
  if (count[n - 1] == (uint32_t)len) return 1;
  ansscale(count, n, len, f32);
  uint16_t f[256];
  for (int s = 0; s < n; s++) f[s] = (uint16_t)f32[s];
  if (outend - out < 1 + 2 * n) return 0;
  unsigned char *h = headwrx(f, n, out);
  tansenc *t = new tansenc;
  tans_make_encode_table(f, n, TLOG, t);
  tansbw w = {0, 0, outend, h, 0};
  uint32_t x[4] = {TSIZE, TSIZE, TSIZE, TSIZE};
  for (int q = len - 1; q >= 0; q--) {
    unsigned s = in[q];
    uint32_t v = x[q & 3];
    int nb = t->nb0[s] - (v < t->lim[s]);
    tansput(&w, v & ((1u << nb) - 1), nb);
    x[q & 3] = t->next[t->base[s] + (int)(v >> nb)];
  }
  delete t;
  for (int j = 3; j >= 0; j--) tansput(&w, x[j], SBITS);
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
  for (int j = 0; j < 4; j++)
    if (x[j] < TSIZE) return -1;
  for (int q = 0; q < outlen; q++) {
    const tansdent &e = t[x[q & 3] - TSIZE];
    out[q] = e.sym;
    x[q & 3] = e.base + tansget(&r, e.nb);
  }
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
    int bl = outlen - pos < bs ? outlen - pos : bs;
    int v = ansld16(p);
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
