#pragma once
#include "lzparams.h"

// Level-1 (lookahead) lzb encoder, read back with minimum match 4: the stream
// length, 0 when inlen is 0 or when outlen cannot hold the worst case plus the
// writers' slack, -1 when its hash table cannot be had.
int lzbc1(lzparams *p);
