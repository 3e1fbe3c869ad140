#include "mem.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int arenanum[mparenas];
uint16_t mpblockcls[mpblocks];
long mp_limit;

static mpblock *arenafree[mparenas];
static char *segptr;
static char *segebuf;
static pthread_mutex_t mutex_mem;

// The engine's buffers for the largest chunk (1 GiB in, 1.3 GiB + 10 MiB out,
// 1 GiB decoded) need about 3.4 GiB beside the pool.
static const long reserve = 4L << 30;

static inline mpblock *blockof(const void *e) {
  return (mpblock *)((uintptr_t)e & ~(mpblocksize - 1));
}

static inline int arenaof(const void *b) { return (int)(((uintptr_t)b - mpbase) >> 32); }

void mpstart(unsigned flags) {
  pthread_mutex_init(&mutex_mem, nullptr);
  for (int e = 0; e < mparenas; e++) {
    arenanum[e] = flags >> e & 1 ? -1 : 0;
    arenafree[e] = nullptr;
  }
  segptr = segebuf = nullptr;
  long total = memavail();
  mp_limit = total - (reserve < total / 2 ? reserve : total / 2);
}

void mpinit(mpool *pool) { std::memset(pool, 0, sizeof *pool); }

// Called under mutex_mem: a block from the arena free lists, the newest
// region's unused blocks or a new region, in that order.
static mpblock *newblock() {
  long held = 0;
  for (int e = 0; e < mparenas; e++)
    if (arenanum[e] > 0) held += arenanum[e];
  if ((held + 1) * (long)mpblocksize > mp_limit) {
    fputs("Pool memory limit reached\n", stderr);
    return nullptr;
  }
  mpblock *b = nullptr;
  for (int e = 0; e < mparenas && !b; e++)
    if (arenafree[e]) {
      b = arenafree[e];
      arenafree[e] = b->next;
    }
  if (!b && segptr < segebuf) {
    b = (mpblock *)segptr;
    segptr += mpblocksize;
  }
  if (!b) {
    int e = 0;
    while (e < mparenas && arenanum[e] != 0) e++;
    if (e == mparenas) {
      fputs("Too many seg allocated\n", stderr);
      return nullptr;
    }
    // Never MAP_FIXED: it would silently replace whatever lives there. A
    // region placed away from its address cannot be addressed by the trie.
    char *hint = (char *)(mpbase + (uintptr_t)e * mpregionsize);
    void *m = mmap(hint, mpregionsize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (m != hint) {
      if (m != MAP_FAILED) munmap(m, mpregionsize);
      fputs("mmap failed\n", stderr);
      return nullptr;
    }
    segebuf = hint + mpregionsize;
    segptr = hint + mpblocksize;
    b = (mpblock *)hint;
  }
  arenanum[arenaof(b)]++;
  return b;
}

// Called under mutex_mem; an arena that holds no block is unmapped at once.
static void giveback(mpblock *b) {
  int e = arenaof(b);
  if (--arenanum[e] > 0) {
    b->next = arenafree[e];
    arenafree[e] = b;
    return;
  }
  char *region = (char *)(mpbase + (uintptr_t)e * mpregionsize);
  munmap(region, mpregionsize);
  arenafree[e] = nullptr;
  if (region < segptr && segptr <= segebuf) segptr = segebuf;
}

void *mpalloc(mpool *pool, int size, unsigned cls) {
  if (cls >= (unsigned)mpclasses || size < 1 || size > (int)(mpblocksize - sizeof(mpblock))) return nullptr;
  mpclass *r = &pool->cls[cls];
  if (r->freelist) {
    void *e = r->freelist;
    std::memcpy(&r->freelist, e, sizeof(void *));
    blockof(e)->live++;
    r->nalloc++;
    return e;
  }
  int s = (size + 7) & ~7;
  r->esize = s;
  // An element that would end exactly at the block's end is not cut from it.
  if ((uintptr_t)r->bump + s < (uintptr_t)r->end) {
    char *e = r->bump;
    r->bump = e + s;
    blockof(e)->live++;
    r->nalloc++;
    return e;
  }
  pthread_mutex_lock(&mutex_mem);
  mpblock *b = newblock();
  pthread_mutex_unlock(&mutex_mem);
  if (!b) return nullptr;
  b->next = r->blocks;
  b->cls = cls;
  mpblockcls[((uintptr_t)b - mpbase) / mpblocksize] = (uint16_t)cls;
  b->live = 1;
  r->blocks = b;
  r->nblocks++;
  r->end = (char *)b + mpblocksize;
  char *e = (char *)(b + 1);
  r->bump = e + s;
  r->nalloc++;
  return e;
}

void mpfree(mpool *pool, void *e) {
  if (!e) return;
  mpblock *b = blockof(e);
  mpclass *r = &pool->cls[b->cls];
  r->nfree++;
  if (--b->live > 0) {
    std::memcpy(e, &r->freelist, sizeof(void *));
    r->freelist = e;
    return;
  }
  // The block leaves the class: none of its elements may stay on the free list.
  if (--r->nblocks == 0) {
    r->freelist = nullptr;
  } else {
    void *prev = nullptr, *cur = r->freelist;
    while (cur) {
      void *next;
      std::memcpy(&next, cur, sizeof next);
      if (blockof(cur) != b) prev = cur;
      else if (prev) std::memcpy(prev, &next, sizeof next);
      else r->freelist = next;
      cur = next;
    }
  }
  mpblock **link = &r->blocks;
  while (*link != b) link = &(*link)->next;
  *link = b->next;
  if ((char *)b < r->bump && r->bump < r->end) r->bump = r->end;
  pthread_mutex_lock(&mutex_mem);
  giveback(b);
  pthread_mutex_unlock(&mutex_mem);
}

void mpdestroy(mpool *pool) {
  // Class 512 is never used by the trie.
  for (int c = 0; c < mpclasses - 1; c++) {
    mpclass *r = &pool->cls[c];
    for (mpblock *b = r->blocks; b;) {
      mpblock *next = b->next;  // giveback reuses or unmaps the block
      r->nblocks--;
      pthread_mutex_lock(&mutex_mem);
      giveback(b);
      pthread_mutex_unlock(&mutex_mem);
      b = next;
    }
    r->blocks = nullptr;
  }
}

void mpend() { pthread_mutex_destroy(&mutex_mem); }

void mprewind() {}

long memavail() {
  FILE *f = fopen("/proc/meminfo", "r");
  if (!f) return sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE);
  char line[256];
  long kb = 0;
  if (fgets(line, sizeof line, f)) {
    const char *colon = std::strchr(line, ':');
    if (colon) kb = std::strtol(colon + 1, nullptr, 10);
  }
  fclose(f);
  return kb * 1024;
}
