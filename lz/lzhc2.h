#pragma once
#include "lzparams.h"

// Level-2 (multi-candidate) lzh encoder, read back with minimum match 3: the
// stream length, 0 when inlen is 0 or the stream does not fit in outlen, -1
// when its tables or the writer's buffers cannot be had.
int lzhc2(lzparams *p);
