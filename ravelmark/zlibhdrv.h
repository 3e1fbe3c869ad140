#pragma once
// Driver of the zlibh kit for the "zlibh" row: a block is cut into pieces of
// 13312 bytes whose coded forms follow one another without length fields.

// Worst case of zlibhcompress for n bytes; it is given no capacity.
int zlibhbound(int n);
// The bytes written (0 for an empty block), or -1 when a piece fails.
int zlibhcompress(unsigned char *in, int n, unsigned char *out);
// Restores exactly outlen bytes from the inlen bytes at in; returns the
// bytes of in used, or -1 on a damaged stream.
int zlibhdecompress(unsigned char *in, int inlen, unsigned char *out, int outlen);
