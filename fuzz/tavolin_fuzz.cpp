// The Tavolin decoder on any stream: the first three bytes give the output
// capacity (up to 256 KiB), the rest is the stream; both buffers are sized
// exactly, so any read or write past them stops the run.
#include <cstdlib>
#include <cstring>

#include "Tavolin_Pellux.h"
#include "fuzzing.h"

FUZZ_SEEDS(s) {
  for (const std::string &x : fuzz_samples()) {
    std::string stream(CompressBound(x.size()), '\0');
    stream.resize(Compress((uint8_t *)&stream[0], (const uint8_t *)x.data(), (uint32_t)x.size(), nullptr, nullptr));
    s->push_back(fuzz_put24((uint32_t)x.size()) + stream);
    s->push_back(fuzz_put24((uint32_t)x.size() / 2) + stream);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  uint64_t cap = fuzz_le24(data) & 0x3FFFF;
  size_t inlen = size - 3;
  uint8_t *in = (uint8_t *)malloc(inlen ? inlen : 1);
  uint8_t *out = (uint8_t *)malloc(cap ? cap : 1);
  memcpy(in, data + 3, inlen);
  int64_t r = Decompress(out, in, inlen, cap);
  if (r > (int64_t)cap) abort();
  free(in);
  free(out);
  return 0;
}
