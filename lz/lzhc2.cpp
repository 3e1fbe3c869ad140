#include "lzhc2.h"

#include <cstdlib>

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
  uint32_t *lng = static_cast<uint32_t *>(std::calloc(size_t{1} << b, sizeof(uint32_t)));
  uint32_t *shrt = static_cast<uint32_t *>(std::calloc(size_t{1} << b, sizeof(uint32_t)));
  uint32_t *tri = static_cast<uint32_t *>(std::calloc(65536, sizeof(uint32_t)));
  int ret = -1;
  lzhwriter wr;
  if (lng && shrt && tri && lzhwini(&wr, p->in, (uint32_t)n, p->out, (uint32_t)p->outlen, 3, 192) == 0) {
    lzhsink w{&wr, 0};
    lzmulti<lzhc2pol>(p->in, n, lzmtabs{lng, shrt, tri}, b, w);
    ret = w.n;
  }
  std::free(tri);
  std::free(shrt);
  std::free(lng);
  return ret;
}
