/*
 * Reads bit layouts through a 64-bit window, mrd: an open call loads it, a peek shows the next
 * bits without taking them, the caller adds what it took to used, and a fill moves p by the whole
 * bytes used and reloads. The Huffman readers first turn 256 code lengths into a 4096-entry table,
 * then look up 12 bits per symbol and advance by the length found.
 */
#include "vexabitd.h"

#include <cstdint>
#include <cstring>

#include "mh.h"
#include "mhd.h"

namespace {
enum { HDR = 256 };

// Forward window over a stream read most significant bit first: used bits counted from
// the top of a big-endian load.
struct mrd {
  const unsigned char *p;
  uint64_t win;
  unsigned used;
};
inline void mopen(mrd *r, const unsigned char *p) {
  r->p = p;
  r->win = __builtin_bswap64(mhld64(p));
  r->used = 0;
}
// At most 7 used bits remain, so at least 57 are unread; used = 13 moves p by 1 and leaves 5.
inline void mfill(mrd *r) {
  r->p += r->used >> 3;
  r->used &= 7;
  r->win = __builtin_bswap64(mhld64(r->p));
}
// k must be at least 1, as a shift by 64 is undefined.
inline unsigned mpeek(const mrd *r, unsigned k) { return (unsigned)((r->win << r->used) >> (64 - k)); }

// Forward window read least significant bit first.
inline void lopen(mrd *r, const unsigned char *p) {
  r->p = p;
  r->win = mhld64(p);
  r->used = 0;
}
inline void lfill(mrd *r) {
  r->p += r->used >> 3;
  r->used &= 7;
  r->win = mhld64(r->p);
}
inline unsigned lpeek(const mrd *r, unsigned k) { return (unsigned)(r->win >> r->used) & ((1u << k) - 1); }

// Backward window: the 8 little-endian bytes below the position, used bits from the top.
inline void bopen(mrd *r, const unsigned char *end) {
  // The byte just below end becomes the top of the little-endian load, so mpeek serves this window
  // too, without a byte swap.
  r->p = end - 8;
  r->win = mhld64(r->p);
  r->used = 0;
}
inline void bfill(mrd *r) {
  r->p -= r->used >> 3;
  r->used &= 7;
  r->win = mhld64(r->p);
}

// Decode table of a code-length header; rev: indexed by the next 12 bits LSB-first.
int table(const unsigned char *lens, hfdent *t, bool rev) {
  if (mhdectab(lens, HDR, 12, t)) return -1;
  if (!rev) return 0;
  // Reordering t in place would overwrite entries still needed, hence the copy. Index 1, whose
  // first stream bit is 1, takes entry 2048, where that bit is on top.
  hfdent *m = new hfdent[4096];
  std::memcpy(m, t, 4096 * sizeof *t);
  for (unsigned i = 0; i < 4096; i++) {
    unsigned r = 0;
    for (unsigned b = 0; b < 12; b++) r |= (i >> b & 1) << (11 - b);
    t[i] = m[r];
  }
  delete[] m;
  return 0;
}

// MSB-first Huffman codes, four to a refill (4 * 12 bits fit the 57 a refill leaves).
template <bool back>
int mcodes(mrd *r, const hfdent *t, unsigned char *out, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    back ? bfill(r) : mfill(r);
    for (int k = 0; k < 4; k++) {
      hfdent e = t[mpeek(r, 12)];
      out[i + k] = e.sym;
      r->used += e.len;
    }
  }
  for (; i < n; i++) {
    back ? bfill(r) : mfill(r);
    hfdent e = t[mpeek(r, 12)];
    out[i] = e.sym;
    r->used += e.len;
  }
  return 0;
}
}  // namespace

int bytedec(const unsigned char *in, unsigned char *out, int n) {
  // The test keeps a negative n from becoming a huge size_t.
  if (n > 0) std::memcpy(out, in, (size_t)n);
  return 0;
}

int bitbldec(const unsigned char *in, unsigned char *out, int n) {
  mrd r;
  mopen(&r, in);
  if (!mpeek(&r, 1)) return -1;
  r.used = 1;
  for (int i = 0; i < n; i++) {
    // After the first byte, used is 9 and the refill brings it back to 1, one byte further on.
    mfill(&r);
    out[i] = (unsigned char)mpeek(&r, 8);
    r.used += 8;
  }
  return 0;
}

int bitldec(const unsigned char *in, unsigned char *out, int n) {
  mrd r;
  lopen(&r, in);
  if (!lpeek(&r, 1)) return -1;
  r.used = 1;
  for (int i = 0; i < n; i++) {
    lfill(&r);
    out[i] = (unsigned char)lpeek(&r, 8);
    r.used += 8;
  }
  return 0;
}

int bitrldec(const unsigned char *in, unsigned char *out, int n) {
  mrd r;
  lopen(&r, in);
  for (int i = n - 1; i >= 0; i--) {
    lfill(&r);
    out[i] = (unsigned char)lpeek(&r, 8);
    r.used += 8;
  }
  lfill(&r);
  // The marker follows the bytes, so out is already filled when this returns -1.
  return lpeek(&r, 1) ? 0 : -1;
}

int bitbrdec(const unsigned char *end, unsigned char *out, int n) {
  mrd r;
  bopen(&r, end);
  if (!mpeek(&r, 1)) return -1;
  r.used = 1;
  for (int i = 0; i < n; i++) {
    bfill(&r);
    out[i] = (unsigned char)mpeek(&r, 8);
    r.used += 8;
  }
  return 0;
}

int bithldec(const unsigned char *in, unsigned char *out, int n) {
  hfdent t[4096];
  if (table(in, t, false)) return -1;
  mrd r;
  mopen(&r, in + HDR);
  return mcodes<false>(&r, t, out, n);
}

int bithrdec(const unsigned char *end, unsigned char *out, int n) {
  unsigned char lens[HDR];
  // The length of symbol s sits s + 1 bytes below end, and the codes run down from end - 256.
  for (int s = 0; s < HDR; s++) lens[s] = end[-1 - s];
  hfdent t[4096];
  if (table(lens, t, false)) return -1;
  mrd r;
  bopen(&r, end - HDR);
  return mcodes<true>(&r, t, out, n);
}

int bitrhdec(const unsigned char *in, unsigned char *out, int n) {
  hfdent t[4096];
  if (table(in, t, true)) return -1;
  mrd r;
  lopen(&r, in + HDR);
  // The codes were written last symbol first, so out fills from its end.
  for (int i = n - 1; i >= 0; i--) {
    lfill(&r);
    hfdent e = t[lpeek(&r, 12)];
    out[i] = e.sym;
    r.used += e.len;
  }
  return 0;
}

int bithsdec(const unsigned char *in, unsigned char *out, int n) {
  static const hfdent zero[4096] = {};
  if (n <= 0) return 0;
  mrd r;
  lopen(&r, in);
  for (int i = 0; i < n; i++) {
    lfill(&r);
    hfdent e = zero[lpeek(&r, 12)];
    out[i] = e.sym;
    // Each entry has length 0, so the window stays put and the loop rereads the same 8 bytes.
    r.used += e.len;
  }
  return 0;
}

int bitdec(const unsigned char *, unsigned char *, int) { return 0; }
