/*
 * Ranks the processor on a ladder where each level requires all lower ones; cpuprop fills the
 * registers in stages and reruns cpulevelof after each, so later probes run only once earlier
 * results allow them.
 */
#include "hostinfo.h"

#include <cpuid.h>
#include <unistd.h>

int iset = -1;

int cpulevelof(const cpuregs *r) {
  uint32_t d = r->edx1, c = r->ecx1;
  if (r->maxleaf < 1 || (d & 0x800001) != 0x800001 || (d & 0x1008000) != 0x1008000 || !(d >> 25 & 1)) return 0;
  if (!(d >> 26 & 1)) return 1;
  if (!(c & 1)) return 2;
  if (!(c >> 9 & 1)) return 3;
  if (!(c >> 19 & 1)) return 4;
  // Needs both SSE4.2 (bit 20) and POPCNT (bit 23); with just one of them the level stays 5.
  if ((c & 0x900000) != 0x900000) return 5;
  // AVX needs the operating system to save the SSE and AVX register state.
  if (!(c >> 27 & 1) || (r->xcr0 & 6) != 6 || !(c >> 28 & 1)) return 6;
  // A processor without leaf 7 answers it with another leaf's values.
  if (r->maxleaf < 7 || !(r->ebx7 >> 5 & 1)) return 7;
  return 8;
}

int cpuprop() {
  if (iset >= 0) return iset;
  cpuregs r{};
  unsigned a, b, c, d;
  __cpuid(0, a, b, c, d);
  r.maxleaf = a;
  if (r.maxleaf >= 1) {
    __cpuid(1, a, b, c, d);
    r.edx1 = d;
    r.ecx1 = c;
  }
  int level = cpulevelof(&r);
  // XGETBV faults unless OSXSAVE (bit 27) is set; until it runs, xcr0 is 0 and caps the level at
  // 6.
  if (level >= 6 && (r.ecx1 >> 27 & 1)) {
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    r.xcr0 = (uint64_t)hi << 32 | lo;
    level = cpulevelof(&r);
  }
  if (level == 7 && r.maxleaf >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    r.ebx7 = b;
    level = cpulevelof(&r);
  }
  iset = level;
  return level;
}

int cpunum() { return (int)sysconf(_SC_NPROCESSORS_ONLN); }
