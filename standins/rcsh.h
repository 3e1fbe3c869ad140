#pragma once
// Stand-in for the order-0 bitwise range-coder kit: 16-bit probabilities
// that start at one half and move by 1/32 of the distance after each bit, a
// 32-bit range renormalised below 2^24, a first stream byte of 0 that the
// decoder skips before it loads the next four.
#include <cstddef>
#include <cstdint>

#include "engac.h"

const int kRcshShift = 5;

inline void rcsh_encinit(sti::acenc *e, uint8_t *out, size_t cap) { sti::acinit(e, out, cap); }
inline void rcsh_encbit(sti::acenc *e, uint16_t *p, int bit) { sti::acbit(e, p, bit, kRcshShift); }
inline long rcsh_flush(sti::acenc *e) { return sti::acflush(e); }
inline void rcsh_decinit(sti::acdec *d, const uint8_t *in, size_t len) { sti::acdinit(d, in, len); }
inline int rcsh_decbit(sti::acdec *d, uint16_t *p) { return sti::acdbit(d, p, kRcshShift); }
