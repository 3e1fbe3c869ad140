/*
 * Runs a block through optional LZ, sort and entropy stages and undoes them in reverse order. In
 * pkcomp, cur and curlen describe the output of the last stage kept, and method records each kept
 * stage, so an LZ or entropy stage that does not shrink its data is simply left out. pkdecomp
 * reads that byte back to learn which stages to undo. The pkn pair puts the block length in front
 * for callers that do not carry it themselves.
 */
#include "engpack.h"

#include <cstdlib>
#include <cstring>

#include "engac.h"
#include "engbwt.h"
#include "enghuf.h"
#include "stbytes.h"

namespace sti {

static long stored(const uint8_t *in, size_t n, uint8_t *out, size_t cap) {
  if (n + 1 > cap) return -1;
  out[0] = 0;
  if (n) memcpy(out + 1, in, n);
  return (long)(n + 1);
}

static long entcomp(int ent, const uint8_t *in, size_t n, uint8_t *out, size_t cap, const pkcfg *cfg) {
  switch (ent) {
    case PK_AC0: return accomp(in, n, out, cap, 0, cfg->shift);
    case PK_AC1: return accomp(in, n, out, cap, 1, cfg->shift);
    case PK_HUF: return hufcomp(in, n, out, cap, cfg->hufmax);
  }
  return -1;
}

static long entdecomp(int ent, int shift, const uint8_t *in, size_t c, uint8_t *out, size_t n) {
  switch (ent) {
    case PK_AC0: return acdecomp(in, c, out, n, 0, shift);
    case PK_AC1: return acdecomp(in, c, out, n, 1, shift);
    case PK_HUF: return hufdecomp(in, c, out, n);
  }
  return -1;
}

long pkcomp(const uint8_t *in, size_t n, uint8_t *out, size_t cap, const pkcfg *cfg, uint32_t *lzwork) {
  const uint8_t *cur = in;
  size_t curlen = n, lzlen = 0;
  uint32_t pidx = 0;
  int method = 0;
  uint8_t *lzbuf = nullptr, *bwbuf = nullptr, *entbuf = nullptr;
  long r = -1;
  if (cfg->lz && n > 0) {
    lzbuf = (uint8_t *)malloc(n);
    if (!lzbuf) goto done;
    // An LZ stream that is not shorter than its block is of no use.
    long l = lzenc(in, n, lzbuf, n - 1 > 0 ? n - 1 : 0, &cfg->lzc, lzwork);
    // A failed or overflowing LZ pass is no error: the later stages then work on the raw block.
    if (l > 0) {
      method |= 1;
      cur = lzbuf;
      curlen = lzlen = (size_t)l;
    }
  }
  if (cfg->bwt && curlen > 1) {
    bwbuf = (uint8_t *)malloc(curlen);
    if (!bwbuf || !bwtfwd(cur, curlen, bwbuf, &pidx)) goto done;
    mtfenc(bwbuf, curlen);
    method |= 2;
    cur = bwbuf;
  }
  if (cfg->ent != PK_NONE && curlen > 0) {
    entbuf = (uint8_t *)malloc(curlen);
    if (!entbuf) goto done;
    long e = entcomp(cfg->ent, cur, curlen, entbuf, curlen, cfg);
    if (e > 0 && (size_t)e < curlen) {
      // The block sort with PK_AC1 and shift 4, for example, gives 2 + 8 + 64 = 74; Huffman leaves
      // the shift bits zero.
      method |= cfg->ent << 2 | (cfg->ent != PK_HUF ? cfg->shift << 4 : 0);
      cur = entbuf;
      curlen = (size_t)e;
    }
  }
  {
    // These locals sit in a block of their own because goto done may not jump past an initialised
    // variable that is still in scope.
    uint8_t head[24];
    size_t h = 1;
    head[0] = (uint8_t)method;
    if (method & 1) h += putv(head + h, head + sizeof head, lzlen);
    if (method & 2) h += putv(head + h, head + sizeof head, pidx);
    // The header counts too, so no result is longer than n + 1 bytes.
    if (method == 0 || h + curlen >= n + 1) {
      r = stored(in, n, out, cap);
    } else if (h + curlen <= cap) {
      memcpy(out, head, h);
      memcpy(out + h, cur, curlen);
      r = (long)(h + curlen);
    }
  }
done:
  free(lzbuf);
  free(bwbuf);
  free(entbuf);
  return r;
}

long pkdecomp(const uint8_t *in, size_t c, uint8_t *out, size_t n) {
  if (c < 1) return -1;
  int method = in[0];
  if (method == 0) {
    if (c - 1 < n) return -1;
    if (n) memcpy(out, in + 1, n);
    return (long)(n + 1);
  }
  const uint8_t *p = in + 1, *end = in + c;
  uint64_t lzlen = n, pidx = 0;
  // lzlen is the size the stages before LZ must restore. pkcomp keeps an LZ stream only when it is
  // shorter than the block, so n or more is damage.
  if ((method & 1) && (!getv(&p, end, &lzlen) || lzlen == 0 || lzlen >= n)) return -1;
  if ((method & 2) && (!getv(&p, end, &pidx) || pidx > lzlen)) return -1;
  int ent = method >> 2 & 3, shift = method >> 4;
  if (ent != PK_NONE && ent != PK_HUF && (shift < 1 || shift > 8)) return -1;
  size_t mid = (size_t)lzlen, used;
  uint8_t *buf = nullptr, *tmp = nullptr;
  const uint8_t *cur = p;
  long r = -1;
  // The last stage writes straight into out; the ones before it into buffers.
  if (ent != PK_NONE) {
    uint8_t *dst = out;
    if (method & 3) {
      buf = (uint8_t *)malloc(mid ? mid : 1);
      if (!buf) goto done;
      dst = buf;
    }
    long e = entdecomp(ent, shift, p, (size_t)(end - p), dst, mid);
    if (e < 0) goto done;
    used = (size_t)e;
    cur = dst;
  } else {
    if ((size_t)(end - p) < mid) goto done;
    used = mid;
  }
  if (method & 2) {
    // The first half is a copy for the in-place mtfdec, as cur may be the caller's input; the
    // second takes the unsorted bytes when LZ still has to run.
    tmp = (uint8_t *)malloc(mid ? mid * 2 : 1);
    if (!tmp) goto done;
    memcpy(tmp, cur, mid);
    mtfdec(tmp, mid);
    uint8_t *dst = (method & 1) ? tmp + mid : out;
    if (!bwtinv(tmp, mid, (uint32_t)pidx, dst)) goto done;
    cur = dst;
  }
  if (method & 1) {
    long l = lzdec(cur, mid, out, n);
    if (l < 0 || (size_t)l != mid) goto done;
  } else if (cur != out) {
    // Method 16, for one, selects no stage and would leave out unwritten.
    goto done;   // a method with no stage that writes out
  }
  r = (long)((size_t)(p - in) + used);
done:
  free(buf);
  free(tmp);
  return r;
}

long pkncomp(const uint8_t *in, size_t n, uint8_t *out, size_t cap, const pkcfg *cfg, uint32_t *lzwork) {
  // The length takes at most ten bytes and pkcomp at most n + 1, which adds up to pknbound.
  size_t h = putv(out, out + cap, n);
  if (!h) return -1;
  long r = pkcomp(in, n, out + h, cap - h, cfg, lzwork);
  return r < 0 ? -1 : (long)h + r;
}

long pkndecomp(const uint8_t *in, size_t c, uint8_t *out, size_t cap, size_t *n) {
  const uint8_t *p = in;
  uint64_t len;
  if (!getv(&p, in + c, &len) || len > cap) return -1;
  size_t h = (size_t)(p - in);
  long r = pkdecomp(p, c - h, out, (size_t)len);
  if (r < 0) return -1;
  *n = (size_t)len;
  return (long)h + r;
}

}  // namespace sti
