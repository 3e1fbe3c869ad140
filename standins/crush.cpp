/*
 * Maps three levels to search settings of the shared packer; unpacking is given no level.
 */
#include "crush.h"

#include "engpack.h"

namespace crush {

int bound(int n) { return (int)sti::pkbound((size_t)n); }

int compress(int level, unsigned char *in, int n, unsigned char *out) {
  static const sti::lzcfg kLevels[3] = {
      {16, 4, 0, 4, 1u << 20}, {18, 32, 1, 4, 1u << 21}, {20, 256, 1, 4, 1u << 22}};
  // The level is checked before it indexes kLevels, and n before the cast to size_t would turn a
  // negative value into a huge length.
  if (n < 0 || level < 0 || level > 2) return -1;
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc = kLevels[level];
  c.ent = sti::PK_AC0;
  c.shift = 4;
  return (int)sti::pkcomp(in, (size_t)n, out, sti::pkbound((size_t)n), &c, nullptr);
}

int decompress(unsigned char *in, int inlen, unsigned char *out, int outlen) {
  if (inlen < 0 || outlen < 0) return -1;
  long r = sti::pkdecomp(in, (size_t)inlen, out, (size_t)outlen);
  return r == inlen ? outlen : -1;
}

}  // namespace crush
