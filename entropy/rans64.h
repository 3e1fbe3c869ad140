#pragma once
// rANS with two interleaved 64-bit states over a total of 4096, coding without divisions.
#include <cstdint>

// Symbol entry of the encoder: floor(x / f) = ((x * reciprocal) >> 64) >> shift.
struct rans64sym {
  uint64_t reciprocal;
  uint64_t xmax;  // f << 51: a state at or above it sends a word first
  uint16_t shift;
  uint16_t cf;    // 4096 - f
  uint16_t bias;  // cum, plus 4095 when f = 1
};

// Decoder entry of one of the 4096 slots.
struct rans64dent {
  uint16_t f;
  uint16_t cum;
  uint8_t sym;
};

// Tables of f[0..n-1], which must sum to 4096.
void rans_make_encode_table(const uint16_t *f, int n, rans64sym *sy);
void rans_make_decode_table(const uint16_t *f, int n, rans64dent *t);

// Codes in[0..len) from the last byte to the first, writing 32-bit words downwards from
// *w and never below lo; the two final states go to st. Returns 0, or -1 when the words
// do not fit.
int rans_encode_int2(const unsigned char *in, int len, const rans64sym *sy, unsigned char **w,
                     const unsigned char *lo, uint64_t *st);
// Decodes len bytes from the states st and the words at *p (none at or beyond end);
// returns 0, or -1 when the stream is damaged.
int rans_decode_int2(const unsigned char **p, const unsigned char *end, const rans64dent *t, uint64_t *st,
                     unsigned char *out, int len);

// Whole-input coder: a table header, the two states, then the words. out must hold
// len * 3 / 2 + 600 bytes; an empty input gives an empty output. Returns the length.
int ransbcompress(const unsigned char *in, int len, unsigned char *out);
// Decodes outlen bytes; returns the bytes read, or -1 for a damaged stream (it then
// reads at most the largest stream that outlen bytes can give).
int ransbdecompress(const unsigned char *in, int outlen, unsigned char *out);
