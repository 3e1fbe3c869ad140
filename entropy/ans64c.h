#pragma once
// VexaANS encoder: four 64-bit rANS states, 32-bit renormalisation words.
#include "ans.h"

// Fills the 64-bit reciprocal table of the VexaANS encoder once.
void div64init();

// Encodes the whole input in blocks of blocksize bytes (kernel form of ans.h).
unsigned char *ans64enc(anxstate *st, const unsigned char *in, int inlen, int blocksize, unsigned char *out,
                        unsigned char *outend);
