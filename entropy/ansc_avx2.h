#pragma once
// VexaANX vector encoder on one vector of eight lanes (AVX2). Kernel form of ans.h;
// same bytes as ansenc.
#include "ans.h"

unsigned char *ansxenc(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                       unsigned char *outend);
