#pragma once
// Adaptive binary range coder of the stand-in layers: 16-bit probabilities
// of a 0 bit that move by 1/2^shift of the distance after each bit, a 32-bit
// range renormalised below 2^24, carries resolved through a cached byte. The
// first stream byte is always 0; the decoder skips it and starts from the next
// four. Bytes are coded most significant bit first down a tree of 255 contexts.
#include <cstddef>
#include <cstdint>

namespace sti {

struct acenc {
  uint8_t *out;
  size_t cap, pos;   // pos counts every byte produced, also those that did not fit
  uint64_t low;
  uint32_t range;
  uint8_t cache;
  uint64_t pending;
};
struct acdec {
  const uint8_t *in;
  size_t len, pos;   // pos past len means the decoder ran out of stream
  uint32_t range, code;
};

const uint16_t kHalf = 32768;

void acinit(acenc *e, uint8_t *out, size_t cap);
void acbit(acenc *e, uint16_t *p, int bit, int shift);
void acbyte(acenc *e, uint16_t *tree, int byte, int shift);
// Returns the stream length, or -1 when it did not fit the capacity.
long acflush(acenc *e);

void acdinit(acdec *d, const uint8_t *in, size_t len);
int acdbit(acdec *d, uint16_t *p, int shift);
int acdbyte(acdec *d, uint16_t *tree, int shift);
// True when the decoder needed bytes beyond its stream.
inline bool acdover(const acdec *d) { return d->pos > d->len; }

// Whole blocks, order 0 (one tree) or order 1 (a tree per previous byte).
// The encoder returns the stream length or -1 (capacity, memory); the decoder
// restores n bytes and returns the stream bytes used, or -1.
long accomp(const uint8_t *in, size_t n, uint8_t *out, size_t cap, int order, int shift);
long acdecomp(const uint8_t *in, size_t c, uint8_t *out, size_t n, int order, int shift);
// Worst case of accomp: a bit costs at most 12 bits at shift 4 or 5.
inline size_t acbound(size_t n) { return n * 12 + 16; }

}  // namespace sti
