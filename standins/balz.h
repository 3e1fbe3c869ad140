#pragma once
// Stand-in for the balz compressor on memory buffers: LZ with an adaptive
// order-0 coder. Level 0 is greedy, level 1 ("balz x") searches deeper with
// lazy matching.

// Worst case of balzcompress for n bytes; it is given no capacity.
int balz_bound(int n);
// Returns the compressed size, or -1 (no memory, n < 0).
int balzcompress(unsigned char *in, int n, unsigned char *out, int level);
// Restores exactly n bytes from c; returns n, or -1 on a damaged stream.
int balzdecompress(unsigned char *in, int c, unsigned char *out, int n);
