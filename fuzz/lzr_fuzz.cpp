// The lzr decoder: bytes 0 to 2 give the output length (up to 256 KiB), the rest
// is the block, copied into a block of exactly its size.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzzing.h"
#include "lzrc.h"
#include "lzrd.h"

// A naive parse for the seeds: the longest match at a few fixed distances, else
// a literal.
static std::vector<lzritem> parse(const std::string &x) {
  std::vector<lzritem> it;
  const size_t n = x.size();
  if (n <= 16) return it;
  for (size_t pos = 1; pos < n - 15;) {
    size_t best = 0, bestd = 0;
    for (size_t d : {1, 2, 3, 9, 64}) {
      if (d > pos) break;
      size_t l = 0;
      while (pos + l < n && x[pos + l] == x[pos + l - d]) l++;
      if (l > best) best = l, bestd = d;
    }
    if (best >= 4) {
      it.push_back({(int32_t)bestd, (uint32_t)best});
      pos += best;
    } else {
      it.push_back({0, 1});
      pos++;
    }
  }
  return it;
}

FUZZ_SEEDS(s) {
  for (const std::string &x : fuzz_samples()) {
    std::vector<lzritem> it = parse(x);
    std::string out(x.size() * 2 + 4096, '\0');
    int n = lzrcblock((const unsigned char *)x.data(), (uint32_t)x.size(), it.data(), it.size(),
                      (unsigned char *)&out[0], out.size());
    if (n <= 0) continue;
    out.resize((size_t)n);
    s->push_back(fuzz_put24((uint32_t)x.size()) + out);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  uint32_t outlen = fuzz_le24(data) & 0x3FFFF;
  uint32_t inlen = (uint32_t)(size - 3);
  unsigned char *in = (unsigned char *)malloc(inlen ? inlen : 1);
  unsigned char *out = (unsigned char *)malloc(outlen ? outlen : 1);
  memcpy(in, data + 3, inlen);
  lzrdec(in, inlen, out, outlen);
  free(in);
  free(out);
  return 0;
}
