#pragma once
// The outside codec rows of the codec table: real libraries and stand-in layers.
// Ids are the table's row ids. Results follow the table's convention: the
// compressed size, or 0 or less for a failed call.
#include <cstddef>

int outcomp(unsigned char *in, int inlen, unsigned char *out, int outsize, int id);
// Decodes exactly outlen bytes of output and returns outlen; a damaged or
// truncated stream gives -1 (stand-in rows: 0 or less).
int outdecomp(unsigned char *in, int inlen, unsigned char *out, int outlen, int id);
// Per-file state of the rows that keep it (BriefLz work area, snappy-c
// environment, libbsc); outini returns 0 when its work area cannot be had.
int outini(size_t chunk);
void outexit();

// True for the rows served by a real library linked into the benchmark.
bool outreal(int id);

// The LzmaLib-style one-shot pair over the LZMA SDK. dictSize 0 and fb -1 take
// the level's defaults; both return the SDK's status (0 is success).
int LzmaCompress(unsigned char *dest, size_t *destLen, const unsigned char *src, size_t srcLen,
                 unsigned char *outProps, size_t *outPropsSize, int level, unsigned dictSize,
                 int lc, int lp, int pb, int fb, int numThreads);
int LzmaUncompress(unsigned char *dest, size_t *destLen, const unsigned char *src, size_t *srcLen,
                   const unsigned char *props, size_t propsSize);
