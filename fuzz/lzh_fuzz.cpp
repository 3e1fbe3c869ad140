// The lzh decoder: byte 0 picks the level (0, 2 or 9), bytes 1 to 3 the output
// length (up to 256 KiB), the rest is the stream, copied into a block of exactly
// its size.
#include <cstdlib>
#include <cstring>

#include "fuzzing.h"
#include "lz8c.h"
#include "lzhd.h"

static const int kLevels[4] = {0, 2, 9, 0};

FUZZ_SEEDS(s) {
  for (const std::string &x : fuzz_samples()) {
    std::string out(x.size() * 2 + (1 << 20), '\0');
    lzparams p = {};
    p.lev = 0;
    p.hbits = 16;
    p.in = (const unsigned char *)x.data();
    p.inlen = (int)x.size();
    p.out = (unsigned char *)&out[0];
    p.outlen = (int)out.size();
    int n = lzhc(&p);
    if (n <= 0) continue;
    out.resize((size_t)n);
    s->push_back(std::string(1, '\0') + fuzz_put24((uint32_t)x.size()) + out);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  uint32_t outlen = fuzz_le24(data + 1) & 0x3FFFF;
  uint32_t inlen = (uint32_t)(size - 4);
  unsigned char *in = (unsigned char *)malloc(inlen ? inlen : 1);
  unsigned char *out = (unsigned char *)malloc(outlen ? outlen : 1);
  memcpy(in, data + 4, inlen);
  lzhdec(in, inlen, out, outlen, (unsigned)kLevels[data[0] & 3]);
  free(in);
  free(out);
  return 0;
}
