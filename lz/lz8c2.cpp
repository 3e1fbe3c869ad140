/*
 * Runs the shared multi-candidate parser with lz8 limits and a minimum match of 4. One hash table
 * fills the first two slots of lzmtabs, and the third stays null.
 */
#include "lz8c2.h"

#include "lzmulti.h"
#include "lzsink.h"

namespace {

struct lz8c2pol {
  static constexpr size_t MMIN = 4, TAIL = 16, WINDOW = 65535;
  static constexpr bool LZH = false, GAP = false;
  static bool keep(size_t, uint32_t) { return true; }
};

}  // namespace

int lz8c2(lzparams *p) {
  const size_t n = (uint32_t)p->inlen;
  if (n == 0) return 0;
  if (!lzroomfor(p->outlen, n)) return 0;
  const unsigned b = lztabbits(p->hbits, (uint32_t)n);
  lztabs<1> t({size_t{1} << b});
  if (!t.ok()) return -1;
  lz8sink w{p->out};
  lzmulti<lz8c2pol>(p->in, n, lzmtabs{t[0], t[0], nullptr}, b, w);
  return (int)(w.op - p->out);
}
