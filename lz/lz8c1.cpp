/*
 * Runs the shared lookahead parser with lz8 limits. The room check comes before the table is
 * allocated, so a short output gives 0 even when memory is short too.
 */
#include "lz8c1.h"

#include "lzlook.h"
#include "lzsink.h"

namespace {

struct lz8c1pol {
  static constexpr size_t TAIL = 16, WINDOW = 65535;
  static constexpr bool STOREIN = true, STOREEND = true;
  static bool keep(size_t, uint32_t) { return true; }
};

}  // namespace

int lz8c1(lzparams *p) {
  const size_t n = (uint32_t)p->inlen;
  if (n == 0) return 0;
  if (!lzroomfor(p->outlen, n)) return 0;
  const unsigned b = lztabbits(p->hbits, (uint32_t)n);
  lztabs<1> t({size_t{1} << b});
  if (!t.ok()) return -1;
  lz8sink w{p->out};
  lzlook<lz8c1pol>(p->in, n, t[0], b, w);
  return (int)(w.op - p->out);
}
