#pragma once
// Driver of the subotin kit for the "subotin" row: the kit's adaptive
// frequency model over an alphabet of symbols and its range coder.

// Codes n bytes into the capacity bytes at out; returns the bytes written, or
// 0 when they do not fit (an incompressible block fails, the run goes on).
int subenc(unsigned char *in, int n, unsigned char *out, int capacity, int alphabet);
// Decodes n symbols from the capacity bytes at in; returns 0, or -1 after a
// message when the stream is damaged.
int subdec(unsigned char *in, int n, unsigned char *out, int capacity, int alphabet);
