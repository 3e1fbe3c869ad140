#pragma once
#include "lzparams.h"

// Decodes an lzb stream into exactly outlen bytes. lev 9 streams (with the
// repeat offset) go to lzbdx; otherwise the minimum match length is 4 for lev
// 0 and 1 and 3 for any other lev. Returns the stream bytes consumed, or -1 on
// a damaged stream; nothing is read or written outside the two buffers.
int lzbd(lzparams *p);

// The level-9 form of lzb; reached through lzbd.
int lzbdx(lzparams *p);
