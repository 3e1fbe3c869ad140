// The real-library rows give the libraries' own one-shot output, and each
// LZMA row decodes with the properties of its own compression.
#define LZ4_DISABLE_DEPRECATE_WARNINGS
#include <bzlib.h>
#include <gtest/gtest.h>
#include <lz4.h>
#include <lz4hc.h>
#include <lzma/LzmaEnc.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "outcodecs.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes sample(size_t n) {
  Bytes b(n);
  uint32_t s = 12345;
  for (size_t i = 0; i < n; i++) {
    s = s * 1103515245u + 12345u;
    // Mostly text-like bytes with runs, so every coder has something to find.
    b[i] = static_cast<unsigned char>((i % 97 < 40) ? 'a' + (i % 7) : ' ' + ((s >> 16) % 60));
  }
  return b;
}

Bytes rowout(int id, Bytes in, size_t cap) {
  size_t n = in.size();
  in.resize(n ? n : 1);
  Bytes out(cap);
  int r = outcomp(in.data(), int(n), out.data(), int(cap), id);
  if (r <= 0) return {};
  out.resize(r);
  return out;
}

TEST(OutsideRealSizes, MatchTheLibrariesOwnOneShotOutput) {
  struct Case {
    const char *name;
    int id;
    Bytes (*own)(const Bytes &in);
  };
  static auto zlibown = [](const Bytes &in, int lv) {
    uLongf size = compressBound(in.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, in.data(), in.size(), lv), Z_OK);
    out.resize(size);
    return out;
  };
  Case cases[] = {
      {"zlib 1", 277, [](const Bytes &in) { return zlibown(in, 1); }},
      {"zlib 2", 278, [](const Bytes &in) { return zlibown(in, 2); }},
      {"zlib 3", 279, [](const Bytes &in) { return zlibown(in, 3); }},
      {"zlib 4", 280, [](const Bytes &in) { return zlibown(in, 4); }},
      {"zlib 5", 281, [](const Bytes &in) { return zlibown(in, 5); }},
      {"zlib 6", 282, [](const Bytes &in) { return zlibown(in, 6); }},
      {"zlib 7", 283, [](const Bytes &in) { return zlibown(in, 7); }},
      {"zlib 8", 284, [](const Bytes &in) { return zlibown(in, 8); }},
      {"zlib 9", 285, [](const Bytes &in) { return zlibown(in, 9); }},
      {"bzip2", 177,
       [](const Bytes &in) {
         unsigned size = unsigned(in.size() + in.size() / 100 + 600);
         Bytes out(size), src = in.empty() ? Bytes(1) : in;
         EXPECT_EQ(BZ2_bzBuffToBuffCompress(reinterpret_cast<char *>(out.data()), &size,
                                            reinterpret_cast<char *>(src.data()),
                                            unsigned(in.size()), 9, 0, 0),
                   BZ_OK);
         out.resize(size);
         return out;
       }},
      {"lz4 1", 191,
       [](const Bytes &in) {
         Bytes out(LZ4_compressBound(int(in.size())));
         int r = LZ4_compress(reinterpret_cast<const char *>(in.data()),
                              reinterpret_cast<char *>(out.data()), int(in.size()));
         out.resize(r > 0 ? r : 0);
         return out;
       }},
      {"lz4 9", 192,
       [](const Bytes &in) {
         Bytes out(LZ4_compressBound(int(in.size())));
         int r = LZ4_compressHC(reinterpret_cast<const char *>(in.data()),
                                reinterpret_cast<char *>(out.data()), int(in.size()));
         out.resize(r > 0 ? r : 0);
         return out;
       }},
  };
  for (size_t n : {size_t(0), size_t(1), size_t(20000)}) {
    Bytes in = sample(n);
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " bytes");
      Bytes own = c.own(in);
      // Exactly the room the library's own output needs: the row must fit in it too.
      EXPECT_TRUE(rowout(c.id, in, own.size() + (n ? 0 : 64)) == own);
      EXPECT_TRUE(rowout(c.id, in, own.size() + n + 4096) == own);
    }
  }
}

// The SDK's own encoding at a level with its defaults: what each LZMA row passes.
TEST(OutsideRealSizes, LzmaRowsUseTheLevelDefaults) {
  Bytes in = sample(30000);
  for (int level : {0, 4, 5, 9}) {
    SCOPED_TRACE("lzma " + std::to_string(level));
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = level;
    props.numThreads = 1;
    if (level == 9) props.fb = 273;
    Bytes own(in.size() + in.size() / 3 + 128);
    size_t size = own.size();
    unsigned char ownprops[LZMA_PROPS_SIZE];
    size_t propsize = LZMA_PROPS_SIZE;
    ISzAlloc mem = {[](void *, size_t n) { return malloc(n); }, [](void *, void *p) { free(p); }};
    ASSERT_EQ(LzmaEncode(own.data(), &size, in.data(), in.size(), &props, ownprops, &propsize, 0,
                         nullptr, &mem, &mem),
              SZ_OK);
    own.resize(size);
    EXPECT_TRUE(rowout(212 + level, in, in.size() * 2) == own);
  }
}

TEST(OutsideRealSizes, EachLzmaRowDecodesWithItsOwnProperties) {
  // A block whose second half repeats its first from 100 KB back: beyond the
  // 64 KB dictionary that "lzma 0" records in its properties.
  Bytes half(100000);
  uint32_t s = 77;
  for (auto &c : half) c = static_cast<unsigned char>((s = s * 69069u + 1u) >> 24);
  Bytes in = half;
  in.insert(in.end(), half.begin(), half.end());

  Bytes nine = rowout(221, in, in.size() * 2);
  ASSERT_FALSE(nine.empty());
  ASSERT_LT(nine.size(), in.size() * 3 / 4);
  Bytes zero = rowout(212, sample(1000), 4000);  // overwrites only "lzma 0"'s properties
  ASSERT_FALSE(zero.empty());

  Bytes back(in.size());
  EXPECT_EQ(outdecomp(nine.data(), int(nine.size()), back.data(), int(back.size()), 221),
            int(in.size()));
  EXPECT_TRUE(back == in);
  // The same stream decoded with the other row's properties fails cleanly.
  EXPECT_NE(outdecomp(nine.data(), int(nine.size()), back.data(), int(back.size()), 212),
            int(in.size()));
}

}  // namespace
