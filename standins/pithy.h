#pragma once
// Stand-in for pithy: levels 0 to 9 deepen the search and grow the hash table
// of the stand-in LZ engine; the stream records the block length.
#include <cstddef>

size_t pithy_MaxCompressedLength(size_t inLength);
// Returns the compressed size, or 0 when it does not fit compressedOutLength.
size_t pithy_Compress(const char *uncompressed, size_t uncompressedLength, char *compressedOut,
                      size_t compressedOutLength, int compressionLevel);
// Returns 1 when the recorded block was restored into decompressedOut, 0 when
// the stream is damaged or the block does not fit decompressedOutLength.
int pithy_Decompress(const char *compressed, size_t compressedLength, char *decompressedOut,
                     size_t decompressedOutLength);
