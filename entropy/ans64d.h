#pragma once
// VexaANS decoder: four 64-bit rANS states, 32-bit renormalisation words.
#include "ans.h"

// Reads the head at *p (four u64 states, lastn, head table) and advances *p to the
// first block; returns 0, or -1 when the head table is damaged or does not end before end.
int ans64dini(anxstate *st, const unsigned char **p, const unsigned char *end);
// Decodes one block (kernel form of ans.h).
const unsigned char *ans64dec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                              unsigned char *out);
