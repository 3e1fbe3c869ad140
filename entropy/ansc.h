#pragma once
// VexaANX portable block encoder, its reciprocal table and the block set-up that
// every encoder kernel shares (counting, scaling, repair, headers, final move).
#include <cstdint>

#include "ans.h"

// Division-free coding of frequency f: floor(x / f) = ((x * reciprocal) >> 32) >> shift.
struct divent {
  uint32_t reciprocal;
  uint16_t shift;
  uint16_t cf;  // 2048 - f
};

extern divent divs[2049];
extern int divsini;
void div32init();

// Encoder symbol entry of the 32-bit kernels.
struct anxsym {
  uint32_t reciprocal;
  uint16_t shift;
  uint16_t cf;    // 2048 - f
  uint16_t bias;  // cum, plus 2047 when f = 1
};

// Counts the block's symbols into count[256]; returns n (highest symbol present + 1, at least 1).
int anscount(const unsigned char *in, int len, uint32_t *count);
// Scales count[0..n-1] of a block of len bytes to frequencies f summing to 2048, each
// present symbol keeping at least 1 (donors are the largest frequencies, by the heap's ties).
void ansscale(const uint32_t *count, int n, int len, uint32_t *f);
// Symbol entries of the 32-bit kernels from a scaled table.
void anssyms(const uint32_t *f, int n, anxsym *sy);

// A kernel's coding loop for one coded block: codes in[0..len-1] from the last position to the
// first with the table f[0..n-1], writing renormalisation words downwards from w and never
// below lo. Returns the new w, or nullptr when the words do not fit.
typedef unsigned char *(*ansblkfn)(void *states, const unsigned char *in, int len, const uint32_t *f, int n,
                                   unsigned char *w, unsigned char *lo);
// Stores a kernel's final states into bytes 0..31 of the stream.
typedef void (*ansputfn)(const void *states, unsigned char *out);

// The whole encoder around a kernel's coding loop: cuts the input into blocks (the last one
// short), handles them from the last to the first, writes the headers, the head table and the
// head. Returns the stream end, or nullptr when blocksize < 1 or the stream does not fit.
unsigned char *ansencblocks(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                            unsigned char *outend, void *states, ansblkfn code, ansputfn put);

// The portable coding loop over eight u32 states (decoder numbering), checking the room
// before every word: for blocks whose worst case might not fit.
unsigned char *ansblkchk(uint32_t *x, const unsigned char *in, int len, const anxsym *sy, unsigned char *w,
                         unsigned char *lo);
// Stores eight u32 states (decoder numbering) into bytes 0..31 of the stream.
void ansput(const void *states, unsigned char *out);

// Portable kernel (kernel form of ans.h).
unsigned char *ansenc(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                      unsigned char *outend);
