#pragma once
// The codec rows served by stand-in layers (libraries this machine lacks).
// Same conventions as outcomp/outdecomp; the ids are the codec table's.
#include <cstddef>

// The compressed size, or 0 or less for a failed call. A call that is given
// no capacity runs only when its worst case fits outsize.
int standcomp(unsigned char *in, int inlen, unsigned char *out, int outsize, int id);
// Restores exactly outlen bytes; outlen, or -1 when the stream is refused.
int standdecomp(unsigned char *in, int inlen, unsigned char *out, int outlen, int id);
// Per-file state of the stand-in kits (BriefLz work area, snappy-c
// environment, libbsc); standini returns 0 when the work area cannot be had.
int standini(size_t chunk);
void standexit();
