#pragma once
#include "lzparams.h"

// Level-1 (lookahead) lz8 encoder: the stream length, 0 when inlen is 0 or when
// outlen cannot hold the worst case plus the writers' slack, -1 when its hash
// table cannot be had.
int lz8c1(lzparams *p);
