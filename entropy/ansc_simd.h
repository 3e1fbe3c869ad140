#pragma once
// VexaANX vector encoders on two vectors of four lanes: one source, built for SSE4.1
// (anssenc) and for AVX (ansaenc). Kernel form of ans.h; same bytes as ansenc.
#include "ans.h"

unsigned char *anssenc(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                       unsigned char *outend);
unsigned char *ansaenc(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                       unsigned char *outend);
