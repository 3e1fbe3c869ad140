#pragma once
// Adaptive rANS: one 32-bit state, byte renormalisation, counts that follow the input
// and an 8192-slot coding table refreshed at each halving of the counts.

// Most bytes one call can code: the encoder keeps the frequency of every position.
enum { NANS_MAXLEN = 65536 };

// Codes in[0..len) backwards from end, the work area being [out, end), and moves the
// result (the final state, then the bytes) to out. Returns its length, or 0 when len
// is outside 0..65536 or the result does not fit the work area.
int nansenc(const unsigned char *in, int len, unsigned char *out, unsigned char *end);
// Decodes outlen bytes; returns the bytes read, or -1 for a damaged stream (which
// makes it read at most 4 + 2 * outlen bytes).
int nansdec(const unsigned char *in, int outlen, unsigned char *out);
