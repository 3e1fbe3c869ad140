#pragma once
// Stand-in for Shrinker: a short chain search of the stand-in LZ engine that
// only keeps blocks that shrink.

// Returns the compressed size, never above size bytes; -1 for blocks under
// 32 bytes and for blocks that do not shrink. It is given no capacity: it
// writes at most size bytes.
int shrinker_compress(void *in, void *out, int size);
// Restores exactly size bytes from the insize bytes at in; returns size, or
// -1 on a damaged stream.
int shrinker_decompress_safe(void *in, int insize, void *out, int size);
