// The number codings of the byte-aligned formats: exact bytes at every length
// boundary, and the checked reader on numbers cut short.
#include <gtest/gtest.h>

#include "lzprim.h"
#include "lztestutil.h"

using namespace lztest;

namespace {

TEST(LzNumbers, ExtlenAndVintBytes) {
  struct Case {
    uint32_t v;
    const char *hex;
  } cases[] = {
      {0, "00"},
      {254, "fe"},
      {255, "ff 00"},
      {382, "ff fe"},                         // vint 127, one byte
      {383, "ff 01 02"},                      // vint 128, two bytes
      {255 + 16383, "ff fd ff"},              // the last two-byte vint
      {255 + 16384, "ff 03 00 02"},           // the first three-byte one
      {255 + (1u << 21) - 1, "ff fb ff ff"},  // the last three-byte one
      {255 + (1u << 21), "ff 07 00 00 02"},   // the first four-byte one
      {255 + (1u << 28) - 1, "ff f7 ff ff ff"},
      {255 + (1u << 28), "ff 0f 00 00 00 01"},
      {0xFFFFFFFFu, "ff 0f f0 ff ff 0f"},  // vint 2^32 - 256
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.v);
    unsigned char buf[8] = {};
    const unsigned char *end = lzputext(buf, c.v);
    EXPECT_EQ(Bytes(buf, (unsigned char *)end), hexbytes(c.hex));
    const unsigned char *ip = buf;
    EXPECT_EQ(lzgetext(ip), c.v);
    EXPECT_EQ(ip, end);
    const unsigned char *jp = buf;
    uint64_t v = 0;
    EXPECT_TRUE(lzgetextc(jp, end, &v));
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(jp, end);
    // Any shorter input cuts the number: the checked reader refuses it.
    for (const unsigned char *e = buf; e < end; e++) {
      const unsigned char *kp = buf;
      EXPECT_FALSE(lzgetextc(kp, e, &v)) << (e - buf);
      EXPECT_EQ(kp, buf);
    }
  }
}

TEST(LzNumbers, VintRoundTripsAroundEveryLength) {
  for (uint32_t b : {7u, 14u, 21u, 28u}) {
    for (int64_t d = -2; d <= 2; d++) {
      const uint32_t x = (uint32_t)((int64_t)(1u << b) + d);
      unsigned char buf[8] = {};
      const unsigned char *end = lzputvint(buf, x);
      EXPECT_EQ((size_t)(end - buf), lzvintsize(buf[0])) << x;
      EXPECT_EQ((size_t)(end - buf), (size_t)(b / 7 + (d >= 0 ? 1 : 0))) << x;
      const unsigned char *ip = buf;
      EXPECT_EQ(lzgetvint(ip), x);
      EXPECT_EQ(ip, end);
    }
  }
}

}  // namespace
