/*
 * Runs the shared multi-candidate parser for lzb, adding a second table of 65536 entries in the
 * third slot. The policy's MMIN and the sink's 3 must stay equal.
 */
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
  if (!lzroomfor(p->outlen, n)) return 0;
  const unsigned b = lztabbits(p->hbits, (uint32_t)n);
  lztabs<2> t({size_t{1} << b, 65536});
  if (!t.ok()) return -1;
  lzbsink<3> w{p->out};
  lzmulti<lzbc2pol>(p->in, n, lzmtabs{t[0], t[0], t[1]}, b, w);
  return (int)(w.op - p->out);
}
