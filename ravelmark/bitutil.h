#pragma once
// Transforms of integer and floating-point arrays for integer coding.
// s stands for the element before the first. A bit length is 0 for 0, else
// the position of the highest set bit plus 1.
#include <cstdint>

// out[i] = in[i] - in[i-1] - increment; the bit length of the OR of the outputs.
unsigned bitdelta32(const uint32_t *in, unsigned n, uint32_t *out, uint32_t s, uint32_t increment);
unsigned bitdelta64(const uint64_t *in, unsigned n, uint64_t *out, uint64_t s, uint64_t increment);
// The bit length of the OR of all elements.
unsigned bit32(const uint32_t *in, unsigned n);
// The bit length of in[n-1] - s (bitf32) or in[n-1] - s - n (bitf132).
unsigned bitf32(const uint32_t *in, unsigned n, uint32_t s);
unsigned bitf132(const uint32_t *in, unsigned n, uint32_t s);
// The bit length of the largest element; both store 0 through out.
unsigned bitfm32(const uint32_t *in, unsigned n, uint32_t *out);
unsigned bitf1m32(const uint32_t *in, unsigned n, uint32_t *out);
// The bit length of the OR of the deltas (bitd132: deltas minus 1).
unsigned bitd32(const uint32_t *in, unsigned n, uint32_t s);
unsigned bitd132(const uint32_t *in, unsigned n, uint32_t s);
// In place prefix sums from s; return the end of the array.
uint32_t *bitund32(uint32_t *p, unsigned n, uint32_t s);
uint64_t *bitund64(uint64_t *p, unsigned n, uint64_t s);
// In place p[i] = p[i-1] + p[i] + 1; returns the last value.
uint32_t bitund132(uint32_t *p, unsigned n, uint32_t s);
// In place p[i] = p[i-1] + p[i] + increment, the inverse of bitdelta32/64;
// returns the last value.
uint32_t bitundx32(uint32_t *p, unsigned n, uint32_t s, uint32_t increment);
uint64_t bitundx64(uint64_t *p, unsigned n, uint64_t s, uint64_t increment);
// Zigzag-coded deltas: zigzag(d) = (d << 1) xor (d >> 31), arithmetic shift.
unsigned bitz32(const uint32_t *in, unsigned n, uint32_t s);
unsigned bitzigzag32(const uint32_t *in, unsigned n, uint32_t *out, uint32_t s);
uint32_t bitunzigzag32(uint32_t *p, unsigned n, uint32_t s);
unsigned bitzigzag64(const uint64_t *in, unsigned n, uint64_t *out, uint64_t s);
uint64_t bitunzigzag64(uint64_t *p, unsigned n, uint64_t s);
// Splits of IEEE words: high and low halves, or zigzag-coded exponent
// (bits 36 and up, less 1023) and the low 36 bits.
void bitdouble(const uint64_t *in, unsigned n, uint32_t *high, uint64_t *low);
void bitundouble(const uint32_t *high, const uint64_t *low, unsigned n, uint64_t *out);
void bitzdouble(const uint64_t *in, unsigned n, uint32_t *exponents, uint64_t *rest);
void bitzundouble(const uint32_t *exponents, const uint64_t *rest, unsigned n, uint64_t *out);
void bitfloat(const uint32_t *in, unsigned n, uint32_t *high, uint32_t *low);
void bitunfloat(const uint32_t *high, const uint32_t *low, unsigned n, uint32_t *out);
