#pragma once
// Driver of the order-0 bitwise range-coder kit: each byte is coded most
// significant bit first down a tree of 255 contexts. No codec row calls it.

// Worst case of rcshc for n bytes; it is given no capacity.
int rcshbound(int n);
// Returns the bytes written.
int rcshc(unsigned char *in, int n, unsigned char *out);
// Restores exactly n bytes from the inlen bytes at in; returns the bytes of
// in used, or -1 on a damaged stream.
int rcshd(unsigned char *in, int inlen, unsigned char *out, int n);
