#pragma once
#include "lzparams.h"

// Level-2 (multi-candidate) lzb encoder, read back with minimum match 3: the
// stream length, 0 when inlen is 0 or when outlen cannot hold the worst case
// plus the writers' slack, -1 when its tables cannot be had.
int lzbc2(lzparams *p);
