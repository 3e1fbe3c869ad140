/*
 * Turns a block into LZ77 sequences and back. The encoder looks up earlier positions in a hash
 * table, with a chain array leading to older ones when depth allows, and passes each match it
 * accepts, with the literals waiting before it, to emit. A last emit without a match closes the
 * stream, even when no literals are left. The decoder relies on that: it succeeds only after a
 * literal run that brings the output to exactly n bytes.
 */
#include "englz.h"

#include <cstdlib>
#include <cstring>

#include "stbytes.h"

namespace sti {

static const int kMin = 4;   // the token's length nibble counts from here
static const int kMaxWinBits = 22;

size_t lzbound(size_t n) { return n + n / 255 + 16; }
size_t lzworksize(int hbits) {
  if (hbits < 8) hbits = 8;
  if (hbits > 24) hbits = 24;
  return (size_t)4 << hbits;
}

// Extra bytes for a length of x: none below 15, one for 15 to 269, two for 270, which putext
// writes as 255 and 0.
static size_t extlen(size_t x) { return x >= 15 ? (x - 15) / 255 + 1 : 0; }

static uint8_t *putext(uint8_t *op, size_t x) {
  if (x < 15) return op;
  x -= 15;
  while (x >= 255) { *op++ = 255; x -= 255; }
  *op++ = (uint8_t)x;
  return op;
}

// Appends one sequence; a match length of 0 marks the final literal run.
static bool emit(uint8_t *out, size_t cap, size_t *op, const uint8_t *lit, size_t nlit, size_t mlen, size_t off) {
  size_t need = 1 + extlen(nlit) + nlit;
  if (mlen) need += vlen(off) + extlen(mlen - kMin);
  if (need > cap - *op) return false;
  uint8_t *p = out + *op;
  size_t ml = mlen ? mlen - kMin : 0;
  *p++ = (uint8_t)((nlit < 15 ? nlit : 15) << 4 | (ml < 15 ? ml : 15));
  p = putext(p, nlit);
  if (nlit) memcpy(p, lit, nlit);
  p += nlit;
  if (mlen) {
    p += putv(p, out + cap, off);
    p = putext(p, ml);
  }
  *op = (size_t)(p - out);
  return true;
}

long lzenc(const uint8_t *in, size_t n, uint8_t *out, size_t cap, const lzcfg *cfg, uint32_t *head) {
  int hb = cfg->hbits < 8 ? 8 : cfg->hbits > 24 ? 24 : cfg->hbits;
  size_t hsize = (size_t)1 << hb;
  int minm = cfg->minmatch < kMin ? kMin : cfg->minmatch;
  size_t window = cfg->window ? cfg->window : 1;
  uint32_t *table = head;
  bool own = false;
  if (!table) {
    table = (uint32_t *)malloc(hsize * 4);
    if (!table) return -1;
    own = true;
  }
  // Caller memory may still hold positions of an earlier block, which must not be taken for
  // positions in this one.
  memset(table, 0, hsize * 4);
  uint32_t *chain = nullptr;
  size_t wmask = 0;
  if (cfg->depth > 1 && n > 0) {
    int wb = 1;
    while (wb < kMaxWinBits && ((size_t)1 << wb) < n && ((size_t)1 << wb) < window) wb++;
    wmask = ((size_t)1 << wb) - 1;
    // The chain is a ring indexed by the low bits of a position, so a link farther back than wmask
    // has been overwritten; the window is cut to match.
    if (window > wmask) window = wmask;
    chain = (uint32_t *)malloc((wmask + 1) * 4);
    if (!chain) {
      if (own) free(table);
      return -1;
    }
  }
  int shift = 32 - hb;
  // Positions are stored plus one so that 0 means an empty slot.
  auto insert = [&](size_t pos) -> size_t {
    uint32_t h = (ld32(in + pos) * 2654435761u) >> shift;
    size_t prev = table[h];
    table[h] = (uint32_t)(pos + 1);
    if (chain) chain[pos & wmask] = (uint32_t)prev;
    return prev;
  };
  auto find = [&](size_t pos, size_t *boff) -> size_t {
    size_t cand = insert(pos), best = 0;
    uint32_t cur = ld32(in + pos);
    for (int d = 0; d < cfg->depth && cand; d++) {
      size_t p = cand - 1;
      if (p >= pos || pos - p > window) break;
      if (ld32(in + p) == cur) {
        size_t l = 4;
        while (pos + l < n && in[p + l] == in[pos + l]) l++;
        if (l > best) { best = l; *boff = pos - p; if (pos + l == n) break; }
      }
      if (!chain) break;
      cand = chain[p & wmask];
    }
    return best;
  };
  size_t ip = 0, anchor = 0, op = 0;
  size_t limit = n >= 4 ? n - 3 : 0;   // a match needs 4 bytes to hash
  bool ok = true;
  while (ip < limit) {
    size_t off = 0, len = find(ip, &off);
    if (len < (size_t)minm) { ip++; continue; }
    if (cfg->lazy && ip + 1 < limit) {
      size_t off1 = 0, len1 = find(ip + 1, &off1);
      // Waiting costs one more literal, so the next position must win by two bytes, or by one with
      // an offset no longer to write: length 6 at offset 200 (two bytes) does not replace length 5
      // at offset 100 (one byte).
      if (len1 > len + 1 || (len1 > len && vlen(off1) <= vlen(off))) { ip++; len = len1; off = off1; }
    }
    if (!emit(out, cap, &op, in + anchor, ip - anchor, len, off)) { ok = false; break; }
    size_t end = ip + len;
    for (size_t p = ip + 1; p < end && p < limit; p++) insert(p);
    ip = anchor = end;
  }
  if (ok) ok = emit(out, cap, &op, in + anchor, n - anchor, 0, 0);
  free(chain);
  if (own) free(table);
  return ok ? (long)op : -1;
}

// Reads the rest of a length whose nibble was 15; false past the stream or beyond lim.
static bool getext(const uint8_t *in, size_t c, size_t *ip, size_t *x, size_t lim) {
  for (;;) {
    if (*ip >= c) return false;
    uint8_t b = in[(*ip)++];
    *x += b;
    // Testing the sum after each byte stops a long run of 255s before it can overflow.
    if (*x > lim) return false;
    if (b != 255) return true;
  }
}

long lzdec(const uint8_t *in, size_t c, uint8_t *out, size_t n) {
  size_t ip = 0, op = 0;
  for (;;) {
    if (ip >= c) return -1;
    uint8_t tok = in[ip++];
    size_t nlit = tok >> 4;
    if (nlit == 15 && !getext(in, c, &ip, &nlit, n)) return -1;
    if (nlit > n - op || nlit > c - ip) return -1;
    if (nlit) memcpy(out + op, in + ip, nlit);
    op += nlit;
    ip += nlit;
    if (op == n) return (long)ip;
    const uint8_t *p = in + ip;
    uint64_t off;
    if (!getv(&p, in + c, &off)) return -1;
    ip = (size_t)(p - in);
    // The source must lie in output already written; an offset above op would start before out.
    if (off == 0 || off > op) return -1;
    size_t mlen = tok & 15;
    if (mlen == 15 && !getext(in, c, &ip, &mlen, n)) return -1;
    mlen += kMin;
    if (mlen > n - op) return -1;
    const uint8_t *src = out + op - off;
    uint8_t *dst = out + op;
    // With off below mlen the source overlaps the bytes being written, so they are copied one by
    // one, in order: offset 1 and length 6 repeat the last byte six times.
    if (off >= mlen) memcpy(dst, src, mlen);
    else for (size_t i = 0; i < mlen; i++) dst[i] = src[i];
    op += mlen;
  }
}

}  // namespace sti
