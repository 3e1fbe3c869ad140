#pragma once
#include "lzparams.h"

// Level-0 (greedy) encoders of lz8 and lzb. Each returns the stream length,
// 0 when inlen is 0 or when outlen cannot hold the worst case plus the writers'
// slack. hbits is clamped to 1..16.
int lz8c0(lzparams *p);
int lz8c01(lzparams *p);
int lzbc0(lzparams *p);
int lzbc01(lzparams *p);
