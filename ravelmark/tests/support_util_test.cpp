/*
 * Checks the prime table and its lookup, the checksum and hash functions, and the small search,
 * dump, compare, formatting and allocation helpers. The prime table is verified by trial division
 * and the Murmur hashes by one digest over many keys, while the others use short tables of input
 * and expected result. The dump tests capture a stream in memory so that its exact text can be
 * compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "util.h"

namespace {

// Trial division up to the square root; d * d stays in 64 bits, so it cannot wrap for values of
// the 32-bit table.
bool isprime(uint64_t n) {
  if (n < 2) return false;
  for (uint64_t d = 2; d * d <= n; d++)
    if (n % d == 0) return false;
  return true;
}

TEST(SupportUtil, PrimesAreTheLargestBelowEachPowerOfTwo) {
  for (int k = 0; k < 30; k++) {
    // Entry k belongs to 2^(k+3): 7 lies below 8 for k = 0, and 4294967291 below 2^32 for k = 29,
    // a limit that needs the 64-bit type.
    uint64_t limit = 1ull << (k + 3);
    uint64_t p = primes[k];
    ASSERT_TRUE(isprime(p)) << p;
    ASSERT_LT(p, limit);
    for (uint64_t q = p + 1; q < limit; q++) ASSERT_FALSE(isprime(q)) << "prime " << q << " above " << p;
  }
}

TEST(SupportUtil, PrimeGeq) {
  struct Case {
    uint64_t n;
    uint32_t want;
  } cases[] = {
      {0, 7}, {1, 7}, {7, 7}, {8, 13}, {13, 13}, {14, 31}, {65521, 65521}, {65522, 131071},
      {2147483648u, 4294967291u}, {4294967291u, 4294967291u},
  };
  for (const Case &c : cases) EXPECT_EQ(prime_geq(c.n), c.want) << c.n;
}

TEST(SupportUtilDeathTest, PrimeGeqAboveTheTableEndsAbnormally) {
  // The call aborts, so it runs in a child process; the argument is just one above the last prime.
  // The pattern is a regular expression, hence the escaped brackets and full stop.
  EXPECT_DEATH(prime_geq(4294967292ull),
               "4294967292 is greater than maximum predefined prime number \\(4294967291\\)\\.");
}

TEST(SupportUtil, CrcTableAndCheckValues) {
  EXPECT_EQ(crc_table[0], 0);
  EXPECT_EQ(crc_table[1], 4129);
  EXPECT_EQ(crc_table[2], 8258);
  EXPECT_EQ(crc_table[3], 12387);
  EXPECT_EQ(crc_table[255], 0x1EF0);
  const char *check = "123456789";
  EXPECT_EQ(crc16(check, 9, 0), 0x31C3);       // XMODEM start
  EXPECT_EQ(crc16(check, 9, 0xFFFF), 0x29B1);  // CCITT-FALSE start
  // With no bytes the start value comes back unchanged, which is what lets calls be chained.
  EXPECT_EQ(crc16(check, 0, 0x1234), 0x1234);
  // Chained calls equal one call.
  EXPECT_EQ(crc16(check + 4, 5, crc16(check, 4, 0xFFFF)), 0x29B1);
}

// The published self-check: hash {}, {0}, {0,1}, ... {0..254} with seed
// 256 - length, hash the concatenated results with seed 0, keep the low
// 32 bits.
template <int Bytes, typename F>
uint32_t verification(F hash) {
  unsigned char key[256];
  unsigned char hashes[256 * Bytes];
  for (int i = 0; i < 256; i++) {
    key[i] = (unsigned char)i;
    uint64_t h = hash(key, i, 256 - i);
    // Results are stored low byte first whatever the host's byte order, so the final digest is the
    // same everywhere.
    for (int b = 0; b < Bytes; b++) hashes[i * Bytes + b] = (unsigned char)(h >> (8 * b));
  }
  uint64_t f = hash(hashes, 256 * Bytes, 0);
  return (uint32_t)f;
}

TEST(SupportUtil, MurmurHashesMatchThePublishedVerification) {
  EXPECT_EQ(verification<4>([](const void *k, int n, uint32_t s) { return (uint64_t)MurmurHash2(k, n, s); }),
            0x27864C1Eu);
  EXPECT_EQ(verification<8>([](const void *k, int n, uint32_t s) { return MurmurHash64(k, n, s); }), 0x1F0D3804u);
  // Seed and length are both 0, so the state starts at 0 and the final shifts and multiplications
  // keep it there.
  EXPECT_EQ(MurmurHash2("", 0, 0), 0u);
  EXPECT_EQ(MurmurHash64("", 0, 0), 0u);
}

TEST(SupportUtil, StrHash611) {
  // The empty string gives the low 32 bits of the start value. Characters count as signed: "a"
  // adds 97 and "\xff" adds -1, and the two results differ by 0x62 = 98.
  struct Case {
    const char *text;
    uint32_t want;
  } cases[] = {
      {"", 0x7a61b0d3}, {"a", 0x172907fa}, {"\xff", 0x17290798}, {"hello world", 0x3f2f3d85},
  };
  for (const Case &c : cases) EXPECT_EQ(strhash611(c.text), c.want) << c.text;
}

TEST(SupportUtil, BinSearch) {
  const int a[] = {-5, 0, 3, 9, 12, 40, 41};
  struct Case {
    int x, count, want;
  } cases[] = {
      {-5, 7, 0}, {9, 7, 3}, {41, 7, 6}, {40, 7, 5}, {4, 7, -1}, {-6, 7, -1}, {42, 7, -1}, {0, 0, -1}, {-5, 1, 0},
  };
  // A count of 0 must report -1 without reading the array, and a count of 1 must see only the
  // first element.
  for (const Case &c : cases) EXPECT_EQ(binsearch(c.x, a, c.count), c.want) << c.x << " in " << c.count;
}

std::string dump(const void *data, size_t count, int *rc) {
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  *rc = memdump(f, data, count);
  // open_memstream sets buf and len on a flush or close, so the string is built only after this;
  // the buffer is then the caller's to free.
  fclose(f);
  std::string s(buf, len);
  free(buf);
  return s;
}

TEST(SupportUtil, MemDump) {
  const unsigned char data[] = "ABCDEFGHIJKLMNO\x7f\x01 z";
  int rc;
  // 19 bytes stop before the literal's terminator and give one full line and one of three bytes,
  // whose hex column is padded to keep the text aligned.
  std::string got = dump(data, 19, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(got,
            "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 7f ABCDEFGHIJKLMNO.\n"
            "01 20 7a                                        . z\n");
  EXPECT_EQ(dump(data, 0, &rc), "");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(dump(nullptr, 4, &rc), "");
  EXPECT_EQ(rc, -1);
}

// The result is the difference of the first unequal bytes after upper-casing, taken as unsigned:
// 0xe9 against 0x41 is positive. Only letters fold, so '[' and '{' stay different although they
// are 32 apart, like a letter's two cases.
TEST(SupportUtil, MemCaseCmp) {
  struct Case {
    const char *a, *b;
    size_t n;
    int want;
  } cases[] = {
      {"abc", "ABC", 3, 0}, {"abd", "ABC", 3, 1}, {"abc", "ABD", 3, -1}, {"xyz", "abc", 0, 0},
      {"ab\xe9", "AB\x41", 3, 0xe9 - 0x41}, {"a[", "A{", 2, '[' - '{'},
  };
  for (const Case &c : cases) EXPECT_EQ(memcasecmp(c.a, c.b, c.n), c.want) << c.a << " " << c.b;
}

TEST(SupportUtil, IntToBinary) {
  // Room for 64 digits and the terminator.
  char t[65];
  int2bin(0x80000001u, t);
  EXPECT_STREQ(t, "10000000000000000000000000000001");
  int2bin(0, t);
  EXPECT_STREQ(t, "00000000000000000000000000000000");
  lint2bin(0x8000000000000005ull, t);
  EXPECT_STREQ(t, "1000000000000000000000000000000000000000000000000000000000000101");
}

TEST(SupportUtil, Printable) {
  struct Case {
    int c, want;
  } cases[] = {{'a', 'a'}, {'~', '~'}, {' ', '_'}, {'\n', '.'}, {'\t', '.'}, {0, '.'}, {0x7f, '.'}, {0xe9, '.'}};
  for (const Case &c : cases) EXPECT_EQ(pc(c.c), c.want) << c.c;
}

TEST(SupportUtil, AlignedAllocation) {
  for (size_t align : {sizeof(void *), (size_t)64, (size_t)4096}) {
    void *p = amalloc(1000, align);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((uintptr_t)p % align, 0u);
    // Writes the whole block, so that a memory checker can catch one that is too short.
    memset(p, 0xab, 1000);
    afree(p);
  }
  EXPECT_EQ(amalloc(16, 3), nullptr);  // not a power of two
}

}  // namespace
