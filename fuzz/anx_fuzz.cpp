// The VexaANX and VexaANS decoders told their stream length: byte 0 picks the
// coder (bit 3), the kernel level (bits 4-5) and the block size (bits 0-2),
// bytes 1 to 3 the output length (up to 256 KiB), the rest is the stream,
// copied into a block of exactly its size.
#include <cstdlib>
#include <cstring>

#include "ans.h"
#include "anst.h"
#include "anst64.h"
#include "fuzzing.h"
#include "hostinfo.h"

static const int kBlocks[8] = {12288, 1, 7, 16, 1000, 4096, 65536, 300000};
static const int kLevels[4] = {0, 5, 7, 8};

static void setup(unsigned sel) {
  int level = kLevels[(sel >> 4) & 3];
  int have = cpuprop();
  if (level > have) level = have;
  anscset(level);
  ansdset(level);
  seg_anx = kBlocks[sel & 7];
}

FUZZ_SEEDS(s) {
  for (const std::string &x : fuzz_samples()) {
    for (unsigned sel : {0u, 2u, 5u, 8u | 0u, 8u | 4u, 0x30u | 1u}) {
      setup(sel);
      std::string out(x.size() * 2 + 4096, '\0');
      const unsigned char *in = (const unsigned char *)x.data();
      unsigned char *o = (unsigned char *)&out[0];
      int n = sel & 8 ? rans64compress(in, (int)x.size(), o, o + out.size())
                      : ranscompress(in, (int)x.size(), o, o + out.size());
      if (n <= 0) continue;
      out.resize((size_t)n);
      s->push_back(std::string(1, (char)sel) + fuzz_put24((uint32_t)x.size()) + out);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  unsigned sel = data[0];
  setup(sel);
  int outlen = (int)(fuzz_le24(data + 1) & 0x3FFFF);
  int inlen = (int)(size - 4);
  unsigned char *in = (unsigned char *)malloc(inlen ? inlen : 1);
  unsigned char *out = (unsigned char *)malloc(outlen ? outlen : 1);
  memcpy(in, data + 4, inlen);
  if (sel & 8)
    rans64decompress(in, inlen, outlen, out);
  else
    ransdecompress(in, inlen, outlen, out);
  free(in);
  free(out);
  return 0;
}
