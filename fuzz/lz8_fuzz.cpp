// The byte-aligned LZ decoders and the LZSS decoder: byte 0 picks the decoder
// (lz8, lzb at level 0, 2 or 9, LZSS), bytes 1 to 3 the output length (up to
// 256 KiB), the rest is the stream, copied into a block of exactly its size.
#include <cstdlib>
#include <cstring>

#include "fuzzing.h"
#include "lz8c.h"
#include "lz8d.h"
#include "lzbd.h"
#include "lzss.h"
#include "mem.h"

enum { D_LZ8, D_LZB0, D_LZB2, D_LZB9, D_LZSS, D_COUNT };

static const int kLzbLevels[3] = {0, 2, 9};

// A stream of the encoder at lev, or of level 0 where that level fails (the
// optimal parser without its memory pool, say).
static std::string lzstream(int (*enc)(lzparams *), int lev, int hbits, const std::string &x) {
  std::string out(x.size() * 2 + 4096, '\0');
  for (int l : {lev, 0}) {
    lzparams p = {};
    p.lev = l;
    p.hbits = hbits;
    p.in = (const unsigned char *)x.data();
    p.inlen = (int)x.size();
    p.out = (unsigned char *)&out[0];
    p.outlen = (int)out.size();
    int n = enc(&p);
    if (n > 0) {
      out.resize((size_t)n);
      return out;
    }
  }
  return std::string();
}

FUZZ_SEEDS(s) {
  mpstart(0x88);  // the optimal encoders take their trie nodes from the pool
  for (const std::string &x : fuzz_samples()) {
    if (x.empty()) continue;
    const std::string len = fuzz_put24((uint32_t)x.size());
    for (int hbits : {12, 16}) s->push_back(std::string(1, (char)D_LZ8) + len + lzstream(lz8c, 0, hbits, x));
    for (int i = 0; i < 3; i++)
      s->push_back(std::string(1, (char)(D_LZB0 + i)) + len + lzstream(lzbc, kLzbLevels[i], 16, x));
    std::string out(x.size() + x.size() / 8 + 8, '\0');
    int n = lzss_encode((const unsigned char *)x.data(), (int)x.size(), (unsigned char *)&out[0], 0);
    if (n <= 0) continue;
    out.resize((size_t)n);
    s->push_back(std::string(1, (char)D_LZSS) + len + out);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 4) return 0;
  const unsigned sel = data[0] % D_COUNT;
  uint32_t outlen = fuzz_le24(data + 1) & 0x3FFFF;
  uint32_t inlen = (uint32_t)(size - 4);
  unsigned char *in = (unsigned char *)malloc(inlen ? inlen : 1);
  unsigned char *out = (unsigned char *)malloc(outlen ? outlen : 1);
  memcpy(in, data + 4, inlen);
  if (sel == D_LZSS) {
    lzss_decode(in, (int)inlen, out, (int)outlen);
  } else {
    lzparams p = {};
    p.lev = sel == D_LZ8 ? 0 : kLzbLevels[sel - D_LZB0];
    p.in = in;
    p.inlen = (int)inlen;
    p.out = out;
    p.outlen = (int)outlen;
    if (sel == D_LZ8)
      lz8d(&p);
    else
      lzbd(&p);
  }
  free(in);
  free(out);
  return 0;
}
