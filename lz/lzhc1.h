#pragma once
#include "lzparams.h"

// Level-1 (lookahead) lzh encoder, read back with minimum match 4: the stream
// length, 0 when inlen is 0 or the stream does not fit in outlen, -1 when its
// hash table or the writer's buffers cannot be had.
int lzhc1(lzparams *p);
