/*
 * Provides zeroed hash tables, from calloc below 2 MiB and from an anonymous mapping otherwise;
 * bytes stays 0 for the former, which is how lztabput picks free or munmap.
 */
#include "lzchoice.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
constexpr size_t HUGE = size_t{1} << 21;
}

bool lztabget(lztab *t, size_t slots) {
  const size_t bytes = slots * sizeof(uint32_t);
  t->bytes = 0;
  if (bytes < HUGE) {
    t->base = std::calloc(slots, sizeof(uint32_t));
    t->p = static_cast<uint32_t *>(t->base);
    return t->p != nullptr;
  }
  // One spare huge page, so that the table starts on a huge-page boundary.
  void *m = mmap(nullptr, bytes + HUGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) {
    t->base = t->p = nullptr;
    return false;
  }
  // Rounding up skips at most HUGE - 1 bytes, so the table still fits; base keeps m because munmap
  // needs the unrounded start.
  const uintptr_t a = (reinterpret_cast<uintptr_t>(m) + HUGE - 1) & ~(uintptr_t)(HUGE - 1);
  madvise(reinterpret_cast<void *>(a), bytes, MADV_HUGEPAGE);
  t->base = m;
  t->bytes = bytes + HUGE;
  t->p = reinterpret_cast<uint32_t *>(a);
  return true;
}

void lztabput(lztab *t) {
  if (t->bytes)
    munmap(t->base, t->bytes);
  else
    std::free(t->base);
  t->base = t->p = nullptr;
  t->bytes = 0;
}
