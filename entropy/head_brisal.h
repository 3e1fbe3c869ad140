#pragma once
// Byte-oriented table header of the experimental ANS coders: up to 256 counts of
// 0..32767, small values in one byte, zero entries as runs.
#include <cstdint>

// Writes t[0..n-1] (n = 1..256) and returns the end of the header (at most 1 + 2 * n
// bytes), or nullptr when n is out of range or a count exceeds 32767.
unsigned char *headwrx(const uint16_t *t, int n, unsigned char *out);

// Reads a header into t, zero-filling it to 256 entries, and stores the entry count in
// *n. Returns the first byte after the header, or nullptr when a run of zeros passes
// the entry count. Reads at most 1 + 2 * 256 bytes.
const unsigned char *headrdx(uint16_t *t, const unsigned char *in, int *n);

// Sum of n counts.
uint32_t cbsum(const uint16_t *t, int n);
