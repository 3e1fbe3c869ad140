/*
 * Greedy encoding of both formats through one template: a policy gives lzgreedy its limits, a sink
 * writes the tokens, and the entries differ only in that pair.
 */
#include "lz8c0.h"

#include "lzgreedy.h"
#include "lzsink.h"

namespace {

// Room for 2^16 entries and two spare, on the stack.
constexpr unsigned TABBITS = 16;
constexpr size_t TABROOM = (size_t{1} << TABBITS) + 2;

struct lz8c0pol {
  static constexpr size_t MARGIN = 33, TAIL = 16, WINDOW = 65535, AFTER = 2, BEFORE = 0;
  static bool accept(size_t, size_t) { return true; }
};
// Only these two constants hide the inherited ones; the window, tail and margin stay those of
// lz8c0pol.
struct lz8c01pol : lz8c0pol {
  static constexpr size_t AFTER = 3, BEFORE = 1;
};
struct lzbc0pol {
  static constexpr size_t MARGIN = 32, TAIL = 15, WINDOW = 16777215, AFTER = 3, BEFORE = 0;
  static bool accept(size_t, size_t) { return true; }
};
struct lzbc01pol : lzbc0pol {
  static constexpr size_t BEFORE = 3;
};

// The cast makes negative values large, so -1 gives 16 while 0 gives 1.
unsigned tablebits(int hbits) {
  const unsigned b = (unsigned)hbits;
  if (b < 1) return 1;
  return b > TABBITS ? TABBITS : b;
}

template <class P, class W>
int encode(lzparams *p) {
  const size_t n = (uint32_t)p->inlen;
  if (n == 0) return 0;
  // The sink gets no end pointer, so this check must come before any write.
  if (!lzroomfor(p->outlen, n)) return 0;
  uint32_t tab[TABROOM];
  W w{p->out};
  lzgreedy<P>(p->in, n, tab, tablebits(p->hbits), w);
  return (int)(w.op - p->out);
}

}  // namespace

int lz8c0(lzparams *p) { return encode<lz8c0pol, lz8sink>(p); }
int lz8c01(lzparams *p) { return encode<lz8c01pol, lz8sink>(p); }
int lzbc0(lzparams *p) { return encode<lzbc0pol, lzbsink<4>>(p); }
int lzbc01(lzparams *p) { return encode<lzbc01pol, lzbsink<4>>(p); }
