#pragma once
// rANS variants with real divisions in the encoder, under a block frame: two 64-bit
// states with 32-bit words (ransr), or eight 32-bit states with 16-bit words and a
// vector decoder (ransw). Tables total 4096.
#include <cstdint>

// Block size of the framed entries (-Y in the benchmark, 32768 by default).
extern int seg_ans;

// Byte histogram of in[0..len) into freqs[256].
void count_freqs(const unsigned char *in, int len, uint32_t *freqs);
// cum[0..256] from freqs.
void calc_cum_freqs(const uint32_t *freqs, uint32_t *cum);
// Scales the cumulative counts to target; a present symbol left with width 0 takes one
// from the present symbol with the smallest width above 1. freqs becomes the widths.
void normalize_freqs(uint32_t *freqs, uint32_t *cum, uint32_t target);

// One block into [out, outend): table header, final states, words. Returns the length,
// or 0 (nothing valid written) when len < 1 or the block does not fit; ransw_compress
// then prints "FATAL" on standard output.
int ransr_compress(const unsigned char *in, int len, unsigned char *out, unsigned char *outend);
int ransw_compress(const unsigned char *in, int len, unsigned char *out, unsigned char *outend);
// Decodes outlen bytes from the inlen-byte block at in; returns 0, or -1 when damaged.
int ransr_decompress(const unsigned char *in, int inlen, unsigned char *out, int outlen);
int ransw_decompress(const unsigned char *in, int inlen, unsigned char *out, int outlen);

// Blocks of seg_ans bytes, each a u16 length and the coded block. out must hold
// len * 3 / 2 bytes and 602 more for each block. Returns the output length, or 0 when seg_ans < 1
// or a coded block exceeds 65535 bytes (an empty input also gives 0).
int ransrcompress(const unsigned char *in, int len, unsigned char *out);
int ranswcompress(const unsigned char *in, int len, unsigned char *out);
// Decode outlen bytes; return the bytes read, or -1 for a damaged stream.
int ransrdecompress(const unsigned char *in, int outlen, unsigned char *out);
int ranswdecompress(const unsigned char *in, int outlen, unsigned char *out);
