/*
 * Encodes a block at level 0: lzgreedy parses it over one heap table and reports tokens to w,
 * whose n is the result.
 */
#include "lzhc0.h"

#include <memory>

#include "lzchoice.h"
#include "lzgreedy.h"
#include "lzsink.h"

namespace {

// Room for 2^17 entries and two spare.
constexpr unsigned TABBITS = 17;
constexpr size_t TABROOM = (size_t{1} << TABBITS) + 2;

struct lzhc0pol {
  static constexpr size_t MARGIN = 47, TAIL = LZH_TAIL, WINDOW = 0, AFTER = 3, BEFORE = 3;
  static bool accept(size_t len, size_t off) { return lzoklimit(lzhlimit, len, off); }
};

}  // namespace

int lzhc0(lzparams *p) {
  const size_t n = (uint32_t)p->inlen;
  if (n == 0) return 0;
  unsigned b = (unsigned)p->hbits;
  // The cast comes first, so a negative hbits turns into a huge value and ends up as 17, not 1.
  b = b < 1 ? 1 : b > TABBITS ? TABBITS : b;
  lzhwriter wr;
  if (lzhwini(&wr, p->in, (uint32_t)n, p->out, (uint32_t)p->outlen, 4, 192) != 0) return -1;
  // 512 KiB: on the heap, beside the writer's own buffers.
  std::unique_ptr<uint32_t[]> tab(new (std::nothrow) uint32_t[TABROOM]);
  if (!tab) {
    // The writer is already set up here, so it must be released by hand.
    lzhwfree(&wr);
    return -1;
  }
  lzhsink w{&wr, 0};
  lzgreedy<lzhc0pol>(p->in, n, tab.get(), b, w);
  return w.n;
}
