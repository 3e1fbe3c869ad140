#pragma once
// Huffman engine of the stand-in layers: length-limited canonical codes, an
// MSB-first bit writer and reader, and a block coder whose stream is the
// length limit, 128 bytes of 4-bit code lengths and the code bits.
#include <cstddef>
#include <cstdint>

namespace sti {

struct hufcode {
  int maxlen;             // 9..15
  uint8_t len[256];       // 0 = symbol absent
  uint16_t code[256];
  uint16_t *dtab;         // 1 << maxlen entries: symbol << 4 | length, 0 = no code
};

// Code lengths for the counts (zero count = absent), none above maxlen.
void huflengths(const uint64_t *freq, int nsym, int maxlen, uint8_t *len);
// Codes and decode table (dtab must hold 1 << maxlen entries) from h->len;
// false when the lengths are not a prefix code.
bool hufbuild(hufcode *h);

struct bitw {
  uint8_t *out;
  size_t cap, pos;   // pos counts bytes produced, also those that did not fit
  uint64_t acc;
  int n;
};
struct bitr {
  const uint8_t *in;
  size_t len, pos;
  uint64_t acc;
  int n;             // bits of acc not yet consumed
};
void bwinit(bitw *w, uint8_t *out, size_t cap);
void bwput(bitw *w, uint32_t bits, int nb);
long bwflush(bitw *w);            // stream length, or -1 when it did not fit
void brinit(bitr *r, const uint8_t *in, size_t len);
uint32_t brpeek(bitr *r, int nb);  // reads zeros past the end
inline void brskip(bitr *r, int nb) { r->n -= nb; }
// Bytes used so far, or -1 when more bits were consumed than the stream has.
long brused(const bitr *r);

// Block coder: returns the stream length or -1 (capacity, memory, maxlen);
// the decoder restores n bytes and returns the stream bytes used, or -1.
long hufcomp(const uint8_t *in, size_t n, uint8_t *out, size_t cap, int maxlen);
long hufdecomp(const uint8_t *in, size_t c, uint8_t *out, size_t n);
inline size_t hufbound(size_t n) { return 129 + n * 2 + 8; }

}  // namespace sti
