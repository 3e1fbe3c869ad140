#pragma once
// Table-based ANS (tANS) over a 4096-entry table with two interleaved states, and the
// table code and bit streams that tanst shares.
#include <cstdint>
#include <cstring>

// Encoding tables for a table of 2^log entries (log 1..12).
struct tansenc {
  uint16_t next[4096];  // next state by cum[s] + (x >> bits) - f[s]
  uint32_t lim[256];    // f[s] << nb0[s]: a state below it sends one bit less
  uint16_t nb0[256];    // bits sent for the states at or above lim
  int16_t base[256];    // cum[s] - f[s]
};

// Decoding entry of one state: next state base, bits to read, symbol.
struct tansdent {
  uint16_t base;
  uint8_t nb;
  uint8_t sym;
};

// Scales the counts of a len-byte input to frequencies summing to 4096: each count to
// 4096 / len * count, rounded up when g * (g + 1) is at most the exact value squared
// (g its integer part, so every present symbol keeps at least 1), then the sum is moved
// to 4096 one count at a time where count * ln(1 +- 1 / f) is largest.
void normalize_counts(const uint32_t *count, int n, uint32_t len, uint16_t *f);
// The block's table as both static coders send it: the counts of in[0..len), normalised
// into f[0..*n) (n = highest byte present + 1), and its header written at out; returns
// the end of the header.
unsigned char *tanshead(const unsigned char *in, int len, uint16_t *f, int *n, unsigned char *out);

// Tables of f[0..n-1], which must sum to 2^log; symbols are spread over the table by
// steps of 65280 / f in 256 buckets.
void tans_make_encode_table(const uint16_t *f, int n, int log, tansenc *t);
void tans_make_decode_table(const uint16_t *f, int n, int log, tansdent *t);

// Bit stream of the tANS coders: the encoder pushes bits into big-endian 64-bit words
// written downwards; the stream is one byte of the bit count of its first (partial)
// word, then the words, and reads forwards most significant bit first, newest first.
struct tansbw {
  uint64_t acc;
  int cnt;
  unsigned char *p;         // the next word goes just below
  const unsigned char *lo;  // nothing is written below
  int bad;
};

static inline void tansst64be(unsigned char *p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}
static inline uint64_t tansld64be(const unsigned char *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

static inline void tansbwword(tansbw *w) {
  if (w->p - w->lo < 8) {
    w->bad = 1;
    return;
  }
  w->p -= 8;
  tansst64be(w->p, w->acc);
}

// v holds nb (0..31) bits.
static inline void tansput(tansbw *w, uint32_t v, int nb) {
  w->acc |= (uint64_t)v << w->cnt;
  w->cnt += nb;
  if (w->cnt >= 64) {
    tansbwword(w);
    w->cnt -= 64;
    w->acc = w->cnt ? (uint64_t)v >> (nb - w->cnt) : 0;
  }
}

// Stores the partial word and the count byte; returns the stream start, or nullptr
// when the stream reached lo.
static inline unsigned char *tansflush(tansbw *w) {
  if (w->cnt) tansbwword(w);
  if (w->bad || w->p <= w->lo) return nullptr;
  *--w->p = (unsigned char)w->cnt;
  return w->p;
}

struct tansbr {
  uint64_t buf;
  int nb;  // valid low bits of buf
  const unsigned char *p, *end;
  int bad;
};

// Opens the stream at p, reading nothing at or beyond end.
static inline void tansopen(tansbr *r, const unsigned char *p, const unsigned char *end) {
  r->buf = 0;
  r->nb = 0;
  r->bad = p >= end || *p > 63;
  r->p = p + 1;
  r->end = end;
  if (r->bad || !*p) return;
  if (end - r->p < 8) {
    r->bad = 1;
    return;
  }
  r->nb = *p;
  r->buf = tansld64be(r->p);
  r->p += 8;
}

// The next n (0..32) bits; past the end of the words it gives zeros and marks the stream bad.
static inline uint32_t tansget(tansbr *r, int n) {
  if (r->nb >= n) {
    r->nb -= n;
    return (uint32_t)((r->buf >> r->nb) & ((1ull << n) - 1));
  }
  int need = n - r->nb;
  uint64_t hi = r->buf & ((1ull << r->nb) - 1);
  uint64_t next = 0;
  if (r->end - r->p >= 8) {
    next = tansld64be(r->p);
    r->p += 8;
  } else {
    r->bad = 1;
  }
  r->buf = next;
  r->nb = 64 - need;
  return (uint32_t)(((hi << need) | (next >> (64 - need))) & ((1ull << n) - 1));
}

// Codes in[0..len) with two states (len 0..), the tables from tans_make_encode_table for 4096.
// Returns the stream start (below w's position), or nullptr when it would reach w.lo.
unsigned char *tans_encode_int2(const unsigned char *in, int len, const tansenc *t, tansbw *w);
// Decodes len bytes; returns 0, or -1 when the stream is damaged.
int tans_decode_int2(tansbr *r, const tansdent *t, unsigned char *out, int len);

// Whole-input coder: a table header, then the stream. out must hold len * 3 / 2 + 600
// bytes; an empty input gives an empty output. Returns the output length.
int tansbcompress(const unsigned char *in, int len, unsigned char *out);
// Decodes outlen bytes; returns the bytes read, or -1 for a damaged stream (it then
// reads at most the largest stream that outlen bytes can give).
int tansbdecompress(const unsigned char *in, int outlen, unsigned char *out);
