#pragma once
// Stand-in for the bcm block-sorting compressor on memory buffers: the
// Burrows-Wheeler transform (libdivsufsort's divbwt), move-to-front and an
// adaptive order-1 coder.

// Worst case of bcmcompress for n bytes; it is given no capacity.
int bcm_bound(int n);
// Returns the compressed size, or -1 (no memory, n < 0 or n >= 2^31 - 1).
int bcmcompress(unsigned char *in, int n, unsigned char *out);
// Restores exactly n bytes from c; returns n, or -1 on a damaged stream.
int bcmdecompress(unsigned char *in, int c, unsigned char *out, int n);
