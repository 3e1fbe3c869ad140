// The VexaHF decoders told their stream length (mhdec and the reverse-order
// twin mhdeci): byte 0 picks the direction and the block size, bytes 1 to 3
// the output length (up to 256 KiB), the rest is the stream, copied into a
// block of exactly its size.
#include <cstdlib>
#include <cstring>

#include "fuzzing.h"
#include "mhc.h"
#include "mhd.h"

static const unsigned kBlocks[8] = {0, 1, 15, 16, 1000, 11264, 32768, 65536};

FUZZ_SEEDS(s) {
  for (const std::string &x : fuzz_samples()) {
    for (unsigned sel : {0u, 5u, 8u | 2u, 8u | 5u}) {
      std::string out(x.size() * 2 + 4096, '\0');
      const unsigned char *in = (const unsigned char *)x.data();
      unsigned char *o = (unsigned char *)&out[0], *end = o + out.size();
      unsigned bsize = kBlocks[sel & 7];
      unsigned char *e = sel & 8 ? mheencr(in, (uint32_t)x.size(), bsize, o, end)
                                 : mheenc(in, (uint32_t)x.size(), bsize, o, end);
      out.resize((size_t)(e - o));
      s->push_back(std::string(1, (char)sel) + fuzz_put24((uint32_t)x.size()) + out);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  unsigned sel = data[0];
  int outlen = (int)(fuzz_le24(data + 1) & 0x3FFFF);
  uint32_t inlen = (uint32_t)(size - 4);
  unsigned char *in = (unsigned char *)malloc(inlen ? inlen : 1);
  unsigned char *out = (unsigned char *)malloc(outlen ? outlen : 1);
  memcpy(in, data + 4, inlen);
  if (sel & 8)
    mhdeci(in, inlen, kBlocks[sel & 7], out, outlen);
  else
    mhdec(in, inlen, kBlocks[sel & 7], out, outlen);
  free(in);
  free(out);
  return 0;
}
