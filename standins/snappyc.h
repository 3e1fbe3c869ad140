#pragma once
// Stand-in for the snappy-c library: a single-probe LZ search in 64 KiB
// windows whose hash table lives in the compression environment; the stream
// starts with the block length. Kept in its own namespace, away from the C
// calls of the same names that libsnappy exports.
#include <cstddef>
#include <cstdint>

namespace snappyc {

struct snappy_env {
  uint32_t *hashtable;
};

// 0 on success, -ENOMEM without memory.
int snappy_init_env(struct snappy_env *env);
void snappy_free_env(struct snappy_env *env);
size_t snappy_max_compressed_length(size_t source_len);
// *compressed_length is the capacity on entry and the stream length on
// return; 0 on success, -ENOMEM without an environment, -ENOSPC when the
// stream does not fit.
int snappy_compress(struct snappy_env *env, const char *input, size_t input_length, char *compressed,
                    size_t *compressed_length);
// The recorded length of a stream; false when it cannot be read.
bool snappy_uncompressed_length(const char *buf, size_t len, size_t *result);
// Restores the recorded length into uncompressed, which must hold it (see
// snappy_uncompressed_length); 0 on success, -EIO on a damaged stream.
int snappy_uncompress(const char *compressed, size_t n, char *uncompressed);

}  // namespace snappyc
