#include "lzbc2.h"

#include "lzmulti.h"
#include "lzsink.h"

namespace {

struct lzbc2pol {
  static constexpr size_t MMIN = 3, TAIL = 15, WINDOW = 16777215;
  static constexpr bool LZH = false, GAP = true;
  static bool keep(size_t len, uint32_t off) { return lzoklimit(lzblimit, len, off); }
};

}  // namespace

int lzbc2(lzparams *p) {
  const size_t n = (uint32_t)p->inlen;
  if (n == 0) return 0;
  const uint64_t cap = p->outlen > 0 ? (uint64_t)p->outlen : 0;
  if (cap < lzbound(n) + LZ_SLACK) return 0;
  const unsigned b = lztabbits(p->hbits, (uint32_t)n);
  lztab t[2] = {};
  const size_t slots[2] = {size_t{1} << b, 65536};
  int k = 0;
  while (k < 2 && lztabget(&t[k], slots[k])) k++;
  int ret = -1;
  if (k == 2) {
    lzbsink<3> w{p->out};
    lzmulti<lzbc2pol>(p->in, n, lzmtabs{t[0].p, t[0].p, t[1].p}, b, w);
    ret = (int)(w.op - p->out);
  }
  while (k > 0) lztabput(&t[--k]);
  return ret;
}
