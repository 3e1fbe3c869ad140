#include "vexabitc.h"

#include <cstdio>
#include <cstring>

#include "mh.h"

namespace {
enum { HDR = 256 };

// Forward writers: a 64-bit accumulator stored whole at the write position, which then
// moves on by the whole bytes held.
struct fwd {
  uint64_t acc;
  unsigned cnt;
  unsigned char *p;
};

// Most significant bit first: bits fill the accumulator from its top, stored big-endian.
inline void mput(fwd *w, uint32_t v, unsigned nb) {
  w->acc |= (uint64_t)v << (64 - w->cnt - nb);
  w->cnt += nb;
  if (w->cnt >= 32) {
    mhst64(w->p, __builtin_bswap64(w->acc));
    w->p += w->cnt >> 3;
    w->acc <<= w->cnt & ~7u;
    w->cnt &= 7;
  }
}
inline int mend(fwd *w, unsigned char *out) {
  if (w->cnt) mhst64(w->p, __builtin_bswap64(w->acc)), w->p += (w->cnt + 7) >> 3;
  return (int)(w->p - out);
}

// Least significant bit first: bits fill it from its bottom, stored little-endian.
inline void lput(fwd *w, uint32_t v, unsigned nb) {
  w->acc |= (uint64_t)v << w->cnt;
  w->cnt += nb;
  if (w->cnt >= 32) {
    mhst64(w->p, w->acc);
    w->p += w->cnt >> 3;
    w->acc >>= w->cnt & ~7u;
    w->cnt &= 7;
  }
}
inline int lend(fwd *w, unsigned char *out) {
  if (w->cnt) mhst64(w->p, w->acc), w->p += (w->cnt + 7) >> 3;
  return (int)(w->p - out);
}

// Backward writer: bits fill the accumulator from its top; it is stored as the 8
// little-endian bytes just below the write position, which moves down by the whole
// bytes held. Near the bottom of the work area only the held bytes are stored.
struct bwd {
  uint64_t acc;
  unsigned cnt;
  unsigned char *p;
  const unsigned char *lo;
  int bad;
};

inline void bstore(bwd *w, unsigned nbytes) {
  if (w->p - w->lo >= 8) {
    mhst64(w->p - 8, w->acc);
  } else if ((unsigned)(w->p - w->lo) >= nbytes) {
    for (unsigned k = 0; k < nbytes; k++) w->p[-1 - (int)k] = (unsigned char)(w->acc >> (56 - 8 * k));
  } else {
    w->bad = 1;
    return;
  }
  w->p -= nbytes;
}
inline void bput(bwd *w, uint32_t v, unsigned nb) {
  w->acc |= (uint64_t)v << (64 - w->cnt - nb);
  w->cnt += nb;
  if (w->cnt >= 32) {
    if (!w->bad) bstore(w, w->cnt >> 3);
    w->acc <<= w->cnt & ~7u;
    w->cnt &= 7;
  }
}
// Moves the result to out; 0 when it did not fit.
inline int bend(bwd *w, unsigned char *out, unsigned char *end) {
  if (w->cnt && !w->bad) bstore(w, (w->cnt + 7) >> 3);
  if (w->bad) {
    std::fputs("bitlrenc: Fatal Error", stdout);
    std::fflush(stdout);
    return 0;
  }
  size_t n = (size_t)(end - w->p);
  std::memmove(out, w->p, n);
  return (int)n;
}

unsigned rev(unsigned code, unsigned len) {
  unsigned r = 0;
  for (unsigned i = 0; i < len; i++) r |= (code >> i & 1) << (len - 1 - i);
  return r;
}

unsigned char *header(const hfcode *codes, unsigned char *out) {
  for (int s = 0; s < HDR; s++) out[s] = (unsigned char)codes[s].len;
  return out + HDR;
}

// The code with its bits in reverse order, for the LSB-first layouts.
void revcodes(hfcode *codes) {
  for (int s = 0; s < HDR; s++) codes[s].code = (uint16_t)rev(codes[s].code, codes[s].len);
}
}  // namespace

void bitinit(const unsigned char *in, int n, hfcode *codes) {
  uint32_t count[256] = {};
  for (int i = 0; i < n; i++) count[in[i]]++;
  uint32_t top = 0;
  for (int s = 0; s < 256; s++)
    if (count[s] > top) top = count[s];
  uint32_t div = top / 4097 > 1 ? top / 4097 : 1;
  // count / div + 1 stays below 8195, well inside the code builder's counts.
  for (int s = 0; s < 256; s++)
    if (count[s]) count[s] = count[s] / div + 1;
  mhenctab(count, 256, 12, codes);
}

int byteenc(const unsigned char *in, int n, unsigned char *out) {
  if (n > 0) std::memcpy(out, in, (size_t)n);
  return n;
}

int bitblenc(const unsigned char *in, int n, unsigned char *out) {
  fwd w = {0, 0, out};
  mput(&w, 1, 1);
  for (int i = 0; i < n; i++) mput(&w, in[i], 8);
  return mend(&w, out);
}

int bitlenc(const unsigned char *in, int n, unsigned char *out) {
  fwd w = {0, 0, out};
  lput(&w, 1, 1);
  for (int i = 0; i < n; i++) lput(&w, in[i], 8);
  return lend(&w, out);
}

int bitrlenc(const unsigned char *in, int n, unsigned char *out) {
  fwd w = {0, 0, out};
  for (int i = n - 1; i >= 0; i--) lput(&w, in[i], 8);
  lput(&w, 1, 1);
  return lend(&w, out);
}

int bithlenc(const unsigned char *in, int n, unsigned char *out) {
  hfcode codes[256];
  bitinit(in, n, codes);
  fwd w = {0, 0, header(codes, out)};
  for (int i = 0; i < n; i++) mput(&w, codes[in[i]].code, codes[in[i]].len);
  return mend(&w, out);
}

int bitrhenc(const unsigned char *in, int n, unsigned char *out) {
  hfcode codes[256];
  bitinit(in, n, codes);
  fwd w = {0, 0, header(codes, out)};
  revcodes(codes);
  for (int i = n - 1; i >= 0; i--) lput(&w, codes[in[i]].code, codes[in[i]].len);
  return lend(&w, out);
}

int bitlvenc(const unsigned char *in, int n, unsigned char *out) {
  hfcode codes[256];
  bitinit(in, n, codes);
  fwd w = {0, 0, header(codes, out)};
  revcodes(codes);
  for (int i = 0; i < n; i++) lput(&w, codes[in[i]].code, codes[in[i]].len);
  return lend(&w, out);
}

int bithsenc(const unsigned char *, int, unsigned char *) { return 0; }

int bitenc(const unsigned char *, int, unsigned char *) { return 0; }

int bitbrenc(const unsigned char *in, int n, unsigned char *out, unsigned char *end) {
  bwd w = {0, 0, end, out, 0};
  bput(&w, 1, 1);
  for (int i = 0; i < n; i++) bput(&w, in[i], 8);
  return bend(&w, out, end);
}

int bithrenc(const unsigned char *in, int n, unsigned char *out, unsigned char *end) {
  hfcode codes[256];
  bitinit(in, n, codes);
  if (end - out < HDR) {
    bwd none = {0, 0, end, out, 1};
    return bend(&none, out, end);
  }
  bwd w = {0, 0, end - HDR, out, 0};
  for (int s = 0; s < HDR; s++) end[-1 - s] = (unsigned char)codes[s].len;
  for (int i = 0; i < n; i++) bput(&w, codes[in[i]].code, codes[in[i]].len);
  return bend(&w, out, end);
}
