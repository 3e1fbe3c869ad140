/*
 * Turns bits and adaptive probabilities into bytes and back. acbit and acdbit split the range and
 * move the probability in the same way, so both sides must use the same trees, shift and bit
 * order. Encoder and decoder each account for one byte per renormalisation step, plus five at
 * flush or at init, so a complete decode ends with pos equal to the stream length.
 */
#include "engac.h"

#include <cstdlib>

namespace sti {

static const uint32_t kTop = 1u << 24;

void acinit(acenc *e, uint8_t *out, size_t cap) {
  e->out = out;
  e->cap = cap;
  e->pos = 0;
  e->low = 0;
  e->range = 0xFFFFFFFFu;
  e->cache = 0;
  e->pending = 1;
}

static inline void put(acenc *e, uint8_t b) {
  if (e->pos < e->cap) e->out[e->pos] = b;
  e->pos++;
}

static inline void shiftlow(acenc *e) {
  // A top byte of 0xFF could still be changed by a later carry, so it is only counted in pending.
  // Once that is settled, the cached byte goes out with the carry added, then the held ones: cache
  // 0x12, pending 3 and a carry give 0x13, 0x00, 0x00.
  if ((uint32_t)e->low < 0xFF000000u || (e->low >> 32) != 0) {
    uint8_t carry = (uint8_t)(e->low >> 32);
    uint8_t b = e->cache;
    do {
      put(e, (uint8_t)(b + carry));
      b = 0xFF;
    } while (--e->pending != 0);
    e->cache = (uint8_t)(e->low >> 24);
  }
  e->pending++;
  e->low = (e->low & 0x00FFFFFFu) << 8;
}

void acbit(acenc *e, uint16_t *p, int bit, int shift) {
  // The range is at least 2^24 here, so bound is nonzero while *p is. At shift 5 a 0 bit moves *p
  // from 32768 to 33792.
  uint32_t bound = (e->range >> 16) * *p;
  if (!bit) {
    e->range = bound;
    *p = (uint16_t)(*p + ((65536 - *p) >> shift));
  } else {
    e->low += bound;
    e->range -= bound;
    *p = (uint16_t)(*p - (*p >> shift));
  }
  while (e->range < kTop) {
    e->range <<= 8;
    shiftlow(e);
  }
}

void acbyte(acenc *e, uint16_t *tree, int byte, int shift) {
  unsigned ctx = 1;
  for (int i = 7; i >= 0; i--) {
    int bit = (byte >> i) & 1;
    // For byte 0x41 ctx runs through 1, 2, 5, 10, 20, 40, 80 and 160; tree[0] is not used.
    acbit(e, tree + ctx, bit, shift);
    ctx = ctx * 2 + bit;
  }
}

long acflush(acenc *e) {
  // The first shift releases the cached byte, the other four push out the bytes of low.
  for (int i = 0; i < 5; i++) shiftlow(e);
  return e->pos <= e->cap ? (long)e->pos : -1;
}

static inline uint8_t get(acdec *d) {
  uint8_t b = d->pos < d->len ? d->in[d->pos] : 0;
  d->pos++;
  return b;
}

void acdinit(acdec *d, const uint8_t *in, size_t len) {
  d->in = in;
  d->len = len;
  d->pos = 0;
  d->range = 0xFFFFFFFFu;
  d->code = 0;
  get(d);
  for (int i = 0; i < 4; i++) d->code = d->code << 8 | get(d);
}

int acdbit(acdec *d, uint16_t *p, int shift) {
  uint32_t bound = (d->range >> 16) * *p;
  int bit;
  if (d->code < bound) {
    d->range = bound;
    *p = (uint16_t)(*p + ((65536 - *p) >> shift));
    bit = 0;
  } else {
    d->code -= bound;
    d->range -= bound;
    *p = (uint16_t)(*p - (*p >> shift));
    bit = 1;
  }
  while (d->range < kTop) {
    d->range <<= 8;
    d->code = d->code << 8 | get(d);
  }
  return bit;
}

int acdbyte(acdec *d, uint16_t *tree, int shift) {
  unsigned ctx = 1;
  for (int i = 0; i < 8; i++) ctx = ctx * 2 + acdbit(d, tree + ctx, shift);
  return (int)(ctx & 0xFF);
}

static uint16_t *newtrees(int order) {
  size_t k = order ? 256 * 256 : 256;
  uint16_t *t = (uint16_t *)malloc(k * sizeof(uint16_t));
  if (t) for (size_t i = 0; i < k; i++) t[i] = kHalf;
  return t;
}

long accomp(const uint8_t *in, size_t n, uint8_t *out, size_t cap, int order, int shift) {
  uint16_t *t = newtrees(order);
  if (!t) return -1;
  acenc e;
  acinit(&e, out, cap);
  unsigned prev = 0;
  for (size_t i = 0; i < n; i++) {
    acbyte(&e, t + (order ? prev * 256 : 0), in[i], shift);
    prev = in[i];
    if (e.pos > e.cap) break;   // hopeless already; stop early
  }
  free(t);
  // After an early stop pos is already above cap, so this returns -1.
  return acflush(&e);
}

long acdecomp(const uint8_t *in, size_t c, uint8_t *out, size_t n, int order, int shift) {
  uint16_t *t = newtrees(order);
  if (!t) return -1;
  acdec d;
  acdinit(&d, in, c);
  unsigned prev = 0;
  for (size_t i = 0; i < n; i++) {
    prev = (unsigned)acdbyte(&d, t + (order ? prev * 256 : 0), shift);
    out[i] = (uint8_t)prev;
    if (acdover(&d)) break;
  }
  free(t);
  return acdover(&d) ? -1 : (long)d.pos;
}

}  // namespace sti
