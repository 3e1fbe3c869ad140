/*
 * Runs the shared lookahead parser with lzb limits, a 24-bit window and a filter that weighs match
 * length against offset. The sink's 4 is the minimum match a decoder must use.
 */
#include "lzbc1.h"

#include "lzlook.h"
#include "lzsink.h"

namespace {

struct lzbc1pol {
  static constexpr size_t TAIL = 15, WINDOW = 16777215;
  static constexpr bool STOREIN = false, STOREEND = true;
  static bool keep(size_t len, uint32_t off) { return lzoklimit(lzblimit, len, off); }
};

}  // namespace

int lzbc1(lzparams *p) {
  const size_t n = (uint32_t)p->inlen;
  if (n == 0) return 0;
  if (!lzroomfor(p->outlen, n)) return 0;
  const unsigned b = lztabbits(p->hbits, (uint32_t)n);
  lztabs<1> t({size_t{1} << b});
  if (!t.ok()) return -1;
  lzbsink<4> w{p->out};
  lzlook<lzbc1pol>(p->in, n, t[0], b, w);
  return (int)(w.op - p->out);
}
