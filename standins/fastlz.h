#pragma once
// Stand-in for FastLz: level 1 is a single-probe search in an 8 KiB window,
// level 2 a short lazy chain search in a 64 KiB window; the stream records
// the block length.

// Worst case of fastlz_compress_level for length bytes; it is given no capacity.
int fastlz_bound(int length);
// Returns the compressed size, or 0 (bad level or length, no memory).
int fastlz_compress_level(int level, const void *input, int length, void *output);
// Returns the restored size, or 0 when the stream is damaged or does not fit maxout.
int fastlz_decompress(const void *input, int length, void *output, int maxout);
