#pragma once
// Driver of the vector_rc kit's order-0 model; no codec row calls it.

// Worst case of vecrcenc for n bytes; it is given no capacity.
int vecrcbound(int n);
// Returns the bytes written.
int vecrcenc(unsigned char *in, int n, unsigned char *out);
// Restores exactly n bytes from the inlen bytes at in; returns the bytes of
// in used, or -1 on a damaged stream.
int vecrcdec(unsigned char *in, int inlen, unsigned char *out, int n);
