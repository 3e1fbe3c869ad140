// The range decoders told their stream length (VexaRC o0 and o1, VexaAC byte and
// the rowless ids 111 and 116): byte 0 picks the coder, bytes 1 to 3 the output
// length (up to 256 KiB), the rest is the stream, copied into a block of exactly
// its size.
#include <cstdlib>
#include <cstring>

#include "fuzzing.h"
#include "vexaacc.h"
#include "vexaacd.h"

typedef int (*encfn)(const unsigned char *, int, unsigned char *, unsigned char *);
typedef int (*decfn)(const unsigned char *, int, unsigned char *, int);
static const encfn kEnc[5] = {vexaacbenc_, vexaaclenc_, vexaacaenc_, vexaacenc_, vexaacgenc_};
static const decfn kDec[5] = {vexaacbdec, vexaacldec, vexaacadec, vexaacdec, vexaacgdec};

FUZZ_SEEDS(s) {
  const std::vector<std::string> samples = fuzz_samples();
  for (size_t i = 0; i < samples.size(); i++) {
    const std::string &x = samples[i];
    for (unsigned k = 0; k < 5; k++) {
      // The id-116 encoder ends the process when its stream outgrows the input,
      // so it only gets the samples that compress: the repetitive and text ones.
      if (k == 4 && i < 4) continue;
      std::string out(x.size() * 2 + 4096, '\0');
      unsigned char *o = (unsigned char *)&out[0];
      int n = kEnc[k]((const unsigned char *)x.data(), (int)x.size(), o, o + out.size());
      if (n <= 0) continue;
      out.resize((size_t)n);
      s->push_back(std::string(1, (char)k) + fuzz_put24((uint32_t)x.size()) + out);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  unsigned k = data[0] % 5;
  int outlen = (int)(fuzz_le24(data + 1) & 0x3FFFF);
  int inlen = (int)(size - 4);
  unsigned char *in = (unsigned char *)malloc(inlen ? inlen : 1);
  unsigned char *out = (unsigned char *)malloc(outlen ? outlen : 1);
  memcpy(in, data + 4, inlen);
  kDec[k](in, inlen, out, outlen);
  free(in);
  free(out);
  return 0;
}
