#pragma once
// lzr decoder: a 4-byte length word, range-coder words from byte 4 and the raw
// low bits of long offsets read backwards from the block's end.
#include <cstdint>

#include "lzparams.h"

// Decodes the block in[0..inlen) into exactly outlen bytes at out. Returns inlen
// (0 for outlen 0, writing nothing), or -1 on a damaged block; it never reads
// outside in[0..inlen) nor writes outside out[0..outlen).
int lzrdec(const unsigned char *in, uint32_t inlen, unsigned char *out, uint32_t outlen);

// The family entry: lzrdec over the record.
int lzrd(lzparams *p);
