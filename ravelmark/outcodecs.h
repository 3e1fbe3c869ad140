#pragma once
// The outside codec rows of the codec table: real libraries and stand-in layers.
// Ids are the table's row ids. Results follow the table's convention: the
// compressed size, or 0 or less for a failed call.
#include <cstddef>

int outcomp(unsigned char *in, int inlen, unsigned char *out, int outsize, int id);
// Decodes exactly outlen bytes of output; 0 or less on failure.
int outdecomp(unsigned char *in, int inlen, unsigned char *out, int outlen, int id);
// Per-file state of the rows that keep it (BriefLz work area, snappy-c
// environment, libbsc); outini returns 0 when its work area cannot be had.
int outini(size_t chunk);
void outexit();
