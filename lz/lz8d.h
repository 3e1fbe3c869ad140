#pragma once
#include "lzparams.h"

// Decodes an lz8 stream of any level into exactly outlen bytes; returns the
// stream bytes consumed, or -1 on a damaged stream (nothing is written outside
// [out, out + outlen) and nothing is read outside [in, in + inlen)).
int lz8d(lzparams *p);
