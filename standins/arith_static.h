#pragma once
// Stand-in for arith_static's order-0 calls: an adaptive order-0 range coder,
// with a stored copy when the block does not shrink.

// Worst case of arith_compress_O0 for in_size bytes; it is given no capacity.
unsigned int arith_bound(unsigned int in_size);
// Codes in_size bytes into out; sets *out_size and returns out, or NULL
// without memory.
unsigned char *arith_compress_O0(unsigned char *in, unsigned int in_size, unsigned int *out_size, unsigned char *out);
// *out_size is the exact block length on entry; returns out, or NULL on a
// damaged stream.
unsigned char *arith_uncompress_O0(unsigned char *in, unsigned int in_size, unsigned int *out_size,
                                   unsigned char *out);
