/*
 * Encodes a block at level 2 by running lzmulti over three zeroed tables, two sized by b and one
 * fixed at 65536 slots.
 */
#include "lzhc2.h"

#include "lzmulti.h"
#include "lzsink.h"

namespace {

struct lzhc2pol {
  static constexpr size_t MMIN = 3, TAIL = LZH_TAIL, WINDOW = 0;
  static constexpr bool LZH = true, GAP = true;
  static bool keep(size_t len, uint32_t off) { return lzoklimit(lzhlimit, len, off); }
};

}  // namespace

int lzhc2(lzparams *p) {
  const size_t n = (uint32_t)p->inlen;
  if (n == 0) return 0;
  const unsigned b = lztabbits(p->hbits, (uint32_t)n);
  lztabs<3> t({size_t{1} << b, size_t{1} << b, 65536});
  if (!t.ok()) return -1;
  lzhwriter wr;
  // The 3 and 192 must agree with mmin and r in lzhdec.
  if (lzhwini(&wr, p->in, (uint32_t)n, p->out, (uint32_t)p->outlen, 3, 192) != 0) return -1;
  lzhsink w{&wr, 0};
  lzmulti<lzhc2pol>(p->in, n, lzmtabs{t[0], t[1], t[2]}, b, w);
  return w.n;
}
