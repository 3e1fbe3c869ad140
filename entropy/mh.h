#pragma once
// Pieces shared by the VexaHF encoder (mhc) and decoder (mhd): the stream head
// and little-endian access.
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
