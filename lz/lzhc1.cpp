/*
 * Encodes a block at level 1 by running lzlook over one zeroed table, which t gives back on
 * return.
 */
#include "lzhc1.h"

#include "lzlook.h"
#include "lzsink.h"

namespace {

struct lzhc1pol {
  static constexpr size_t TAIL = LZH_TAIL, WINDOW = 0;
  static constexpr bool STOREIN = true, STOREEND = false;
  static bool keep(size_t len, uint32_t off) { return lzoklimit(lzhlimit, len, off); }
};

}  // namespace

int lzhc1(lzparams *p) {
  const size_t n = (uint32_t)p->inlen;
  if (n == 0) return 0;
  // For 1 MiB of input this is 22 - 2 = 20 bits, unless hbits is below 22.
  const unsigned b = lztabbits(p->hbits, (uint32_t)n);
  lztabs<1> t({size_t{1} << b});
  if (!t.ok()) return -1;
  lzhwriter wr;
  if (lzhwini(&wr, p->in, (uint32_t)n, p->out, (uint32_t)p->outlen, 4, 192) != 0) return -1;
  lzhsink w{&wr, 0};
  lzlook<lzhc1pol>(p->in, n, t[0], b, w);
  return w.n;
}
