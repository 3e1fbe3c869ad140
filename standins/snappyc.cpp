/*
 * Runs the packer's LZ stage with a hash table owned by the caller's environment, so
 * snappy_init_env must come before compression and snappy_free_env after the last one. Restoring
 * uses no environment: it reads the length at the head of the stream and takes that as the output
 * capacity.
 */
#include "snappyc.h"

#include <cerrno>
#include <cstdlib>

#include "engpack.h"
#include "stbytes.h"

namespace snappyc {

// Sizes the table and sets the hash width of the search, so both must use this one constant.
static const int kBits = 14;

int snappy_init_env(struct snappy_env *env) {
  env->hashtable = (uint32_t *)malloc(sti::lzworksize(kBits));
  return env->hashtable ? 0 : -ENOMEM;
}

void snappy_free_env(struct snappy_env *env) {
  free(env->hashtable);
  // With the pointer cleared, a second free does nothing and a later compression returns -ENOMEM.
  env->hashtable = nullptr;
}

size_t snappy_max_compressed_length(size_t source_len) { return sti::pknbound(source_len); }

int snappy_compress(struct snappy_env *env, const char *input, size_t input_length, char *compressed,
                    size_t *compressed_length) {
  if (!env || !env->hashtable) return -ENOMEM;
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc = {kBits, 1, 0, 4, 65535};
  long r = sti::pkncomp((const uint8_t *)input, input_length, (uint8_t *)compressed, *compressed_length, &c,
                        env->hashtable);
  if (r < 0) return -ENOSPC;
  *compressed_length = (size_t)r;
  return 0;
}

bool snappy_uncompressed_length(const char *buf, size_t len, size_t *result) {
  const uint8_t *p = (const uint8_t *)buf;
  uint64_t v;
  if (!sti::getv(&p, p + len, &v)) return false;
  *result = (size_t)v;
  return true;
}

int snappy_uncompress(const char *compressed, size_t n, char *uncompressed) {
  size_t len, got;
  if (!snappy_uncompressed_length(compressed, n, &len)) return -EIO;
  long r = sti::pkndecomp((const uint8_t *)compressed, n, (uint8_t *)uncompressed, len, &got);
  return r >= 0 && (size_t)r == n ? 0 : -EIO;
}

}  // namespace snappyc
