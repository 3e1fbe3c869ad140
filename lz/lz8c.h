#pragma once
#include "lzparams.h"

// Encoder entries of the LzVexa formats, choosing the parser by lev (compared
// unsigned; any value but 0, 1 and 9 is level 2). Each returns the stream
// length, 0 when inlen is 0 or the capacity is too small, and -1 when the
// parser cannot get its work memory or is not part of this build.
int lz8c(lzparams *p);
int lzbc(lzparams *p);
int lzhc(lzparams *p);

// The stored copy: lz0c copies inlen bytes (0 when outlen cannot hold them),
// lz0d copies outlen bytes and returns inlen (-1 when the input is shorter).
int lz0c(lzparams *p);
int lz0d(lzparams *p);
