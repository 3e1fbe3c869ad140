#pragma once
// VexaANX vector decoder on one vector of eight lanes (AVX2). Kernel form of ans.h;
// decodes every build's stream.
#include "ans.h"

const unsigned char *ansxdec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                             unsigned char *out);
