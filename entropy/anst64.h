#pragma once
// Entries of the codec "VexaANS" as the codec table calls them; block size from seg_anx.

// Stream length, or 0 when seg_anx < 1 or the stream does not fit before outend.
int rans64compress(const unsigned char *in, int inlen, unsigned char *out, unsigned char *outend);
// Decodes outlen bytes from the inlen stream bytes at in; returns the stream bytes
// consumed, or -1 (a damaged header, a read that would pass the stream's end,
// seg_anx < 1), after which the rest of out is left as it was.
int rans64decompress(const unsigned char *in, int inlen, int outlen, unsigned char *out);
