/*
 * Supplies shared helpers: a prime table with its lookup, aligned allocation, hashes, a checksum,
 * and search, dump and formatting routines. The checksum table is built at compile time and
 * published by reference, so crc16 can use it with no set-up call. The hashes read their input
 * through byte-order-aware loaders, which makes results the same on either kind of host. The
 * functions keep no state between calls.
 */
#include "util.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// Must stay in ascending order, because prime_geq searches it by halves and takes the last entry
// as its upper limit.
const uint32_t primes[30] = {
    7,         13,        31,        61,        127,        251,        509,        1021,
    2039,      4093,      8191,      16381,     32749,      65521,      131071,     262139,
    524287,    1048573,   2097143,   4194301,   8388593,    16777213,   33554393,   67108859,
    134217689, 268435399, 536870909, 1073741789, 2147483647, 4294967291u,
};

namespace {
// A function cannot return a plain array, so the table travels in a struct.
struct crctab {
  uint16_t v[256];
};
constexpr crctab crcgen() {
  crctab t{};
  for (int i = 0; i < 256; i++) {
    uint16_t c = (uint16_t)(i << 8);
    // Shifts out one bit at a time and folds in 0x1021 when that bit was set. For i = 1, c starts
    // at 0x0100, reaches 0x8000 after seven shifts, and the eighth leaves 0x1021 = 4129.
    for (int b = 0; b < 8; b++) c = (uint16_t)((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
    t.v[i] = c;
  }
  return t;
}
constexpr crctab crcdata = crcgen();
static_assert(crcdata.v[1] == 4129 && crcdata.v[2] == 8258 && crcdata.v[3] == 12387, "CRC-16 table");

uint32_t load32(const unsigned char *p) {
  uint32_t v;
  // memcpy allows an address of any alignment; the swap below makes the bytes read as
  // little-endian on big-endian hosts too.
  std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}
uint64_t load64(const unsigned char *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}
}  // namespace

// A reference to the array itself, so users keep its size in the type and nothing is copied.
const uint16_t (&crc_table)[256] = crcdata.v;

void *amalloc(size_t size, size_t alignment) {
  void *p = nullptr;
  // posix_memalign's own rule, checked first so that no checker traps it.
  if (alignment < sizeof(void *) || (alignment & (alignment - 1))) return nullptr;
  // The error is in the return value, and the caller sees it only as a null pointer.
  if (posix_memalign(&p, alignment, size) != 0) return nullptr;
  return p;
}

// Memory from posix_memalign is released with plain free.
void afree(void *block) { free(block); }

int binsearch(int x, const int *sorted, int count) {
  // A count of 0 makes high -1, so the loop never runs and the result is -1.
  int low = 0, high = count - 1;
  while (low <= high) {
    // The sum is taken in 64 bits, since two large int indexes could overflow.
    int middle = (int)(((int64_t)low + high) / 2);
    if (sorted[middle] == x) return middle;
    if (sorted[middle] < x)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return -1;
}

uint32_t MurmurHash2(const void *key, int length, uint32_t seed) {
  const uint32_t m = 0x5bd1e995;
  const int r = 24;
  const unsigned char *p = (const unsigned char *)key;
  uint32_t h = seed ^ (uint32_t)length;
  int len = length;
  while (len >= 4) {
    uint32_t k = load32(p);
    k *= m;
    k ^= k >> r;
    k *= m;
    h *= m;
    h ^= k;
    p += 4;
    len -= 4;
  }
  // The cases fall through on purpose to gather the last 1 to 3 bytes; the multiplication runs
  // only if there is a tail.
  switch (len) {
    case 3: h ^= (uint32_t)p[2] << 16; [[fallthrough]];
    case 2: h ^= (uint32_t)p[1] << 8; [[fallthrough]];
    case 1: h ^= p[0]; h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

uint64_t MurmurHash64(const void *key, int length, uint64_t seed) {
  const uint64_t m = 0xc6a4a7935bd1e995ull;
  const int r = 47;
  const unsigned char *p = (const unsigned char *)key;
  uint64_t h = seed ^ ((uint64_t)(uint32_t)length * m);
  // Rounds down to whole 8-byte words: a length of 19 gives 16 bytes for the loop and 3 for the
  // switch.
  const unsigned char *end = p + (length / 8) * 8;
  for (; p != end; p += 8) {
    uint64_t k = load64(p);
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
  }
  switch (length & 7) {
    case 7: h ^= (uint64_t)p[6] << 48; [[fallthrough]];
    case 6: h ^= (uint64_t)p[5] << 40; [[fallthrough]];
    case 5: h ^= (uint64_t)p[4] << 32; [[fallthrough]];
    case 4: h ^= (uint64_t)p[3] << 24; [[fallthrough]];
    case 3: h ^= (uint64_t)p[2] << 16; [[fallthrough]];
    case 2: h ^= (uint64_t)p[1] << 8; [[fallthrough]];
    case 1: h ^= (uint64_t)p[0]; h *= m;
  }
  h ^= h >> r;
  h *= m;
  h ^= h >> r;
  return h;
}

uint32_t strhash611(const char *text) {
  uint64_t a = 0x5e4e76547a61b0d3ull;
  // The signed char cast gives the same hash on platforms where plain char is unsigned.
  for (const char *p = text; *p; p++) a = a * 611 + (uint64_t)(int64_t)(signed char)*p;
  return (uint32_t)a;
}

uint16_t crc16(const void *data, size_t length, uint16_t crc) {
  const unsigned char *p = (const unsigned char *)data;
  // The top byte of crc, mixed with the next data byte, picks the table entry: from 0, the byte
  // 0x01 gives 0x1021.
  for (size_t i = 0; i < length; i++) crc = (uint16_t)((crc << 8) ^ crc_table[((crc >> 8) ^ p[i]) & 0xFF]);
  return crc;
}

int memdump(FILE *stream, const void *data, size_t count) {
  if (!data) return -1;
  const unsigned char *p = (const unsigned char *)data;
  for (size_t line = 0; line < count; line += 16) {
    // The last line may be short: for 19 bytes the second has 3, and the loop below pads the other
    // 13 columns.
    size_t n = count - line < 16 ? count - line : 16;
    for (size_t i = 0; i < 16; i++) {
      if (i < n)
        fprintf(stream, "%.2x ", p[line + i]);
      else
        fputs("   ", stream);
    }
    for (size_t i = 0; i < n; i++) {
      unsigned char c = p[line + i];
      // A fixed range rather than isprint, so the locale cannot change the dump.
      fputc(c >= 32 && c <= 126 ? c : '.', stream);
    }
    fputc('\n', stream);
  }
  return 0;
}

int memcasecmp(const void *a, const void *b, size_t length) {
  const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
  for (size_t i = 0; i < length; i++) {
    // toupper needs values in the unsigned char range, which the unsigned pointers guarantee.
    int x = toupper(p[i]), y = toupper(q[i]);
    if (x != y) return x - y;
  }
  return 0;
}

void int2bin(uint32_t x, char *text) {
  // Highest bit first, with leading zeros kept; the caller's buffer must hold 33 characters, and
  // 65 for the 64-bit form.
  for (int i = 0; i < 32; i++) text[i] = (x >> (31 - i)) & 1 ? '1' : '0';
  text[32] = 0;
}

void lint2bin(uint64_t x, char *text) {
  for (int i = 0; i < 64; i++) text[i] = (x >> (63 - i)) & 1 ? '1' : '0';
  text[64] = 0;
}

int pc(int c) {
  unsigned char u = (unsigned char)c;
  // The space is both printable and white space, so it shows as '_'; a tab or newline is not
  // printable and becomes '.'.
  if (isprint(u) && isspace(u)) return '_';
  return isprint(u) ? c : '.';
}

uint32_t prime_geq(uint64_t n) {
  const int count = (int)(sizeof primes / sizeof primes[0]);
  // Without this check the search would end on the last entry and return a prime smaller than n.
  if (n > primes[count - 1]) {
    fprintf(stderr, "%llu is greater than maximum predefined prime number (%u).\n", (unsigned long long)n,
            primes[count - 1]);
    abort();
  }
  int low = 0, high = count - 1;
  // Narrows to the first entry not below n. For 14, high falls to 14, 7 and 3, then 13 is too
  // small and low moves to index 2, which holds 31.
  while (low < high) {
    int middle = (low + high) / 2;
    if (primes[middle] < n)
      low = middle + 1;
    else
      high = middle;
  }
  return primes[low];
}
