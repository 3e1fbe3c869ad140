// Every stand-in decoder through the calls that the codec table makes, and
// the two range-coder drivers that no row calls: byte 0 picks the row, bytes
// 1 to 3 the block length (up to 128 KiB), the rest is the stream, copied
// into a block of exactly its size. The output block is exact too, but for
// the 1024 bytes of room that Density is given.
#include <cstdlib>
#include <cstring>

#include "fuzzing.h"
#include "outstand.h"
#include "rcshdrv.h"
#include "vecrcdrv.h"

static const int kRows[] = {137, 138, 139, 140, 142, 143, 144, 155, 168, 169, 170, 171, 172, 173, 174, 175,
                            176, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 195, 196, 197, 198, 199,
                            200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 244, 245, 246, 247, 248, 249,
                            250, 251, 252, 253, 257, 259, 286, 287, 288, 289, 290, 294, 295, 296, 297, 302,
                            309, -1, -2};
static const unsigned kCount = sizeof kRows / sizeof kRows[0];
static const size_t kMaxBlock = 1 << 17;

static bool density(int id) { return id >= 182 && id <= 184; }

// Rows -1 and -2 stand for the vector_rc and order-0 range-coder drivers.
static int encode(std::string &x, std::string &out, int id) {
  unsigned char *in = (unsigned char *)&x[0], *o = (unsigned char *)&out[0];
  int n = (int)x.size();
  if (id == -1) return vecrcbound(n) <= (int)out.size() ? vecrcenc(in, n, o) : 0;
  if (id == -2) return rcshbound(n) <= (int)out.size() ? rcshc(in, n, o) : 0;
  return standcomp(in, n, o, (int)out.size(), id);
}

static int decode(unsigned char *in, int c, unsigned char *out, int n, int id) {
  if (id == -1) return vecrcdec(in, c, out, n) < 0 ? -1 : n;
  if (id == -2) return rcshd(in, c, out, n) < 0 ? -1 : n;
  return standdecomp(in, c, out, n, id);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  standini(kMaxBlock);
  return 0;
}

FUZZ_SEEDS(s) {
  standini(kMaxBlock);
  std::vector<std::string> samples = fuzz_samples();
  for (unsigned r = 0; r < kCount; r++) {
    for (size_t k = 0; k < samples.size(); k++) {
      // The short samples suffice for most rows; the long ones for every third.
      if (samples[k].size() > 3000 && (r + k) % 3 != 0) continue;
      std::string &x = samples[k];
      std::string out(x.size() * 2 + 65536, '\0');
      int c = encode(x, out, kRows[r]);
      if (c <= 0) continue;
      out.resize((size_t)c);
      s->push_back(std::string(1, (char)r) + fuzz_put24((uint32_t)x.size()) + out);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4 || data[0] >= kCount) return 0;
  int id = kRows[data[0]];
  int n = (int)(fuzz_le24(data + 1) & (kMaxBlock - 1));
  int c = (int)(size - 4);
  unsigned char *in = (unsigned char *)malloc(c ? c : 1);
  size_t room = (size_t)n + (density(id) ? 1024 : 0);
  unsigned char *out = (unsigned char *)malloc(room ? room : 1);
  memcpy(in, data + 4, (size_t)c);
  int r = decode(in, c, out, n, id);
  if (r > n) abort();
  free(in);
  free(out);
  return 0;
}
