#pragma once
// Instruction-set level of this processor and its processor count.
#include <cstdint>

// Register values the level is decided from. xcr0 matters only when OSXSAVE is set, ebx7
// only once AVX is confirmed; the probe leaves them 0 otherwise.
struct cpuregs {
  uint32_t maxleaf;  // CPUID leaf 0, EAX
  uint32_t edx1;     // CPUID leaf 1
  uint32_t ecx1;
  uint64_t xcr0;  // XGETBV(0)
  uint32_t ebx7;  // CPUID leaf 7, subleaf 0
};

// Level 0 none, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1, 6 SSE4.2 with POPCNT, 7 AVX, 8 AVX2.
int cpulevelof(const cpuregs *r);

// Cached level: -1 until the first cpuprop call.
extern int iset;
// Probes the processor once and caches the level in iset.
int cpuprop();
// Online processors.
int cpunum();
