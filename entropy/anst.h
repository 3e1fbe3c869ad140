#pragma once
// Entries of the codecs "VexaANX" and "VexaANXX" as the codec table calls them.

// Internal block size of the VexaANX, VexaANXX and VexaANS entries (-X).
extern int seg_anx;

// Stream length, or 0 when seg_anx < 1 or the stream does not fit before outend.
int ranscompress(const unsigned char *in, int inlen, unsigned char *out, unsigned char *outend);
// Decodes outlen bytes from the inlen stream bytes at in; returns the stream bytes
// consumed, or -1 (a damaged header, a read that would pass the stream's end,
// seg_anx < 1), after which the rest of out is left as it was.
int ransdecompress(const unsigned char *in, int inlen, int outlen, unsigned char *out);

// Order-1 contexts, each coded as VexaANX chunks: output length, -1 when a context
// buffer cannot be allocated, 0 when seg_anx < 1 or the output does not fit.
int ranscompressx(const unsigned char *in, int inlen, unsigned char *out, unsigned char *outend);
// VexaANXX has no decoder: writes nothing.
int ransdecompressx(const unsigned char *in, int outlen, unsigned char *out);
