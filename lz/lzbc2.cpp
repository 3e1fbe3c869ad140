#include "lzbc2.h"

#include <cstdlib>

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
  uint32_t *tab = static_cast<uint32_t *>(std::calloc(size_t{1} << b, sizeof(uint32_t)));
  uint32_t *tri = static_cast<uint32_t *>(std::calloc(65536, sizeof(uint32_t)));
  int ret = -1;
  if (tab && tri) {
    lzbsink<3> w{p->out};
    lzmulti<lzbc2pol>(p->in, n, lzmtabs{tab, tab, tri}, b, w);
    ret = (int)(w.op - p->out);
  }
  std::free(tri);
  std::free(tab);
  return ret;
}
