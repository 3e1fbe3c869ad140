#pragma once
// Pieces shared by the VexaHF encoder (mhc) and decoder (mhd): the stream head
// and little-endian access.
#include <cpuid.h>

#include <atomic>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "VexaHF streams are little-endian");

// Every stream starts with four u32 end offsets of bodies 0..3 (hfhead).
enum { HFHEAD = 16, HFMAXLEN = 12, HFTAB = 1 << HFMAXLEN };

static inline uint32_t mhld32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
static inline void mhst32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }
static inline uint64_t mhld64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
static inline void mhst64(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Builds of the encoder's coding loop in use: -1 until the first block, then 1 for the one
// with BMI2's shifts (CPUID leaf 7, EBX bit 8), 0 for the portable one. Storing 0
// picks the portable build on any processor; both give the same bytes.
extern std::atomic<int> hfbmi2;

static inline bool mhbmi2() {
  int v = hfbmi2.load(std::memory_order_relaxed);
  if (v < 0) {
    unsigned a, b, c, d;
    v = __get_cpuid_count(7, 0, &a, &b, &c, &d) && ((b >> 8) & 1);
    hfbmi2.store(v, std::memory_order_relaxed);
  }
  return v != 0;
}
