#pragma once
#include "lzparams.h"

// Level-0 (greedy) lzh encoder: the stream length, 0 when inlen is 0 or the
// stream does not fit in outlen, -1 when the writer's buffers cannot be had.
// hbits is clamped to 1..17.
int lzhc0(lzparams *p);
