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
  lztab t[3] = {};
  const size_t slots[3] = {size_t{1} << b, size_t{1} << b, 65536};
  int k = 0;
  while (k < 3 && lztabget(&t[k], slots[k])) k++;
  int ret = -1;
  lzhwriter wr;
  if (k == 3 && lzhwini(&wr, p->in, (uint32_t)n, p->out, (uint32_t)p->outlen, 3, 192) == 0) {
    lzhsink w{&wr, 0};
    lzmulti<lzhc2pol>(p->in, n, lzmtabs{t[0].p, t[1].p, t[2].p}, b, w);
    ret = w.n;
  }
  while (k > 0) lztabput(&t[--k]);
  return ret;
}
