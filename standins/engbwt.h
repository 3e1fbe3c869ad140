#pragma once
// Block-sorting engine of the stand-in layers: the Burrows-Wheeler transform
// over libdivsufsort's divbwt, its inverse, and move-to-front.
#include <cstddef>
#include <cstdint>

namespace sti {

// out receives n bytes; *pidx the row of the end marker. False on no memory
// or a block of 2^31 bytes or more.
bool bwtfwd(const uint8_t *in, size_t n, uint8_t *out, uint32_t *pidx);
// Restores n bytes; false on a bad index, a damaged transform or no memory.
bool bwtinv(const uint8_t *in, size_t n, uint32_t pidx, uint8_t *out);
void mtfenc(uint8_t *buf, size_t n);
void mtfdec(uint8_t *buf, size_t n);

}  // namespace sti
