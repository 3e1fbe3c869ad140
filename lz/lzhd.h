#pragma once
// lzh decoder: token, offset and length streams in VexaHF chunks, a literal area
// and a raw tail.
#include <cstdint>

#include "lzparams.h"

// Decodes the stream in[0..inlen) into exactly outlen bytes at out, for the level
// lev that wrote it. Returns inlen, or -1 on a damaged stream; it never reads
// outside in[0..inlen) nor writes outside out[0..outlen).
int lzhdec(const unsigned char *in, uint32_t inlen, unsigned char *out, uint32_t outlen, unsigned lev);

// The family entry: lzhdec over the record; minimum match 4 for lev 0 and 1, 2 for
// lev 9 and 3 for any other lev.
int lzhd(lzparams *p);
