#pragma once
// VexaANX vector decoders on two vectors of four lanes: one source, built for SSE4.1
// (anssdec) and for AVX (ansadec). Kernel form of ans.h; decode every build's stream.
#include "ans.h"

const unsigned char *anssdec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                             unsigned char *out);
const unsigned char *ansadec(anxstate *st, const unsigned char *in, const unsigned char *inend, int blocklength,
                             unsigned char *out);
