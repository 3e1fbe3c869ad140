#pragma once
// Stand-in for the crush compressor on memory buffers: LZ with an adaptive
// order-0 coder; levels 0 to 2 search ever deeper, levels 1 and 2 lazily.

namespace crush {

// Worst case of compress for n bytes; it is given no capacity.
int bound(int n);
// Returns the compressed size, or -1 (no memory, n < 0, level outside 0..2).
int compress(int level, unsigned char *in, int n, unsigned char *out);
// Restores exactly outlen bytes from the inlen bytes at in; returns outlen,
// or -1 on a damaged stream.
int decompress(unsigned char *in, int inlen, unsigned char *out, int outlen);

}  // namespace crush
