// The codec table, its dispatch and the codec lists.
#include <gtest/gtest.h>
#include <lz4.h>
#include <strings.h>
#include <zstd.h>

#include "density.h"

#include <set>

#include "core_testutil.h"

using namespace coretest;

static int rows() {
  int n = 0;
  while (plugs[n].id != -1) n++;
  return n;
}

TEST(Table, Rows) {
  ASSERT_EQ(rows(), 125);
  EXPECT_STREQ(plugs[125].name, "");
  EXPECT_STREQ(plugs[125].info, "");
  std::set<int> ids;
  std::set<std::string> names;
  for (int k = 0; k < 125; k++) {
    const plugdef &p = plugs[k];
    EXPECT_TRUE(ids.insert(p.id).second) << p.id;
    std::string lower = p.name;
    for (char &c : lower) c = (char)tolower(c);
    EXPECT_TRUE(names.insert(lower).second) << p.name;
    EXPECT_EQ(p.blksize, 0) << p.name;
    EXPECT_LT(strlen(p.info), 255u) << p.name;
    if (p.info[0]) {
      int tabs = 0;
      for (const char *c = p.info; *c; c++) tabs += *c == '\t';
      EXPECT_EQ(tabs, 3) << p.name;
    }
  }
  struct Case {
    int index, id;
    const char *name;
    int flags;
  } cases[] = {
      {0, 68, "lzvexa 10", 0x3},         {1, 67, "lzvexa 10.1", 0x3},   {4, 71, "lzvexa 19", 0x10},
      {15, 87, "lzvexa 49", 0x10},       {16, 144, "bcm", 0},           {17, 108, "VexaHF", 0x40},
      {18, 131, "VexaANS", 0},           {20, 130, "VexaANXX", 0x80},   {21, 112, "VexaAC byte", 0x40},
      {45, 175, "bsc 8", 0},             {61, 194, "lzf vf", 0},        {62, 193, "lzf uf", 0},
      {111, 301, "memcpy", 0},           {112, 300, "libmemcpy", 0},    {113, 297, "fsc", 0x140},
      {115, 299, "fsehuf", 0x240},       {116, 296, "FastHF", 0x40},    {117, 295, "FastAC", 0x40},
      {121, 139, "rans_static64c", 0x140}, {124, 309, "zlibh", 0x240},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(plugs[c.index].id, c.id) << c.name;
    EXPECT_STREQ(plugs[c.index].name, c.name);
    EXPECT_EQ(plugs[c.index].flags, c.flags) << c.name;
  }
  EXPECT_STREQ(plugs[111].info, "");
  EXPECT_STREQ(plugs[112].info, "");
}

TEST(Table, InfoTexts) {
  // Rows whose library is served by a stand-in say so in the home-page field.
  const char *standin[] = {"bcm", "balz", "brieflz", "bscst 3", "bsc 9", "crush", "density 1", "doboz",
                           "fastlz 1", "gipfeli", "lzg 1", "lzham 0", "pithy 0", "shrinker", "snappy-c",
                           "zling 0", "fsc", "FastHF", "FastAC", "arith_static", "rans_static4c",
                           "rans_static64c o1", "subotin", "zlibh"};
  for (const char *name : standin) {
    const plugdef *p = plugs;
    while (p->id != -1 && strcmp(p->name, name) != 0) p++;
    ASSERT_NE(p->id, -1) << name;
    auto f = fields(p->info);
    ASSERT_EQ(f.size(), 4u) << name;
    EXPECT_EQ(f[2], "stand-in layer, see README") << name;
  }
  struct Case {
    const char *name, *version, *library, *licence;
  } cases[] = {
      {"lzvexa 10", "1.3", "LzVexa", ""},
      {"VexaANXX", "1.2", "VexaANX-Asymmetric Numeral Systems", ""},
      {"brotli 11", "0.2.0", "Brotli", "Apache License"},
      {"lz4 9", "130", "Lz4", "BSD License"},
      {"lzma 0", "15.09", "Lzma", "Public Domain"},
      {"doboz", "14-01-14", "Doboz", "BSD Like"},
      {"zstd", "15-04", "ZSTD", "BSD License"},
      {"zlibh", "1.2.8", "Huffmann Coder zLib", "BSD License"},
  };
  for (const Case &c : cases) {
    const plugdef *p = plugs;
    while (p->id != -1 && strcmp(p->name, c.name) != 0) p++;
    auto f = fields(p->info);
    ASSERT_EQ(f.size(), 4u) << c.name;
    EXPECT_EQ(f[0], c.version) << c.name;
    EXPECT_EQ(f[1], c.library) << c.name;
    EXPECT_EQ(f[3], c.licence) << c.name;
  }
}

TEST(Table, HashBits) {
  const unsigned char want[25] = {0, 0, 0, 0, 0, 12, 18, 20, 28, 0, 12, 20, 24, 28, 0,
                                  17, 20, 26, 28, 0, 16, 20, 26, 28, 0};
  for (int i = 0; i < 25; i++) EXPECT_EQ(chbits[i], want[i]) << i;
}

TEST(Dispatch, CopyRows) {
  auto in = pattern(5000, 7);
  for (int id : {301, 300}) {
    std::vector<unsigned char> out(6000, 0), back(5000, 0);
    EXPECT_EQ(codcomp(in.data(), 5000, out.data(), 6000, id), 5000) << id;
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    coddecomp(out.data(), 5000, back.data(), 5000, id);
    EXPECT_EQ(back, in);
    // Without room for the copy the row fails instead of writing past its space.
    EXPECT_EQ(codcomp(in.data(), 5000, out.data(), 4999, id), 0) << id;
    EXPECT_EQ(codcomp(in.data(), 0, out.data(), 0, id), 0) << id;
  }
  char dst[4] = {};
  EXPECT_EQ(libmemcpy(dst, "abc", 4), (void *)dst);
  EXPECT_STREQ(dst, "abc");
}

TEST(Dispatch, InHouseRowsFailAndWriteNothing) {
  auto in = pattern(300, 3);
  for (int id : {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 87}) {
    std::vector<unsigned char> out(1000, 0xa5), dec(300, 0xa5);
    EXPECT_LE(codcomp(in.data(), 300, out.data(), 1000, id), 0) << id;
    EXPECT_EQ(out, std::vector<unsigned char>(1000, 0xa5)) << id;
    coddecomp(in.data(), 300, dec.data(), 300, id);
    EXPECT_EQ(dec, std::vector<unsigned char>(300, 0xa5)) << id;
  }
}

TEST(Dispatch, TestHook) {
  reset();
  codtest = &fakehook;
  unsigned char in[3] = {1, 2, 3}, out[8];
  EXPECT_EQ(codcomp(in, 3, out, 8, 68), 3);
  fake.failid = 68;
  EXPECT_EQ(codcomp(in, 3, out, 8, 68), 0);
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].id, 68);
  EXPECT_EQ(fake.calls[0].room, 8);
  codtest = nullptr;
}

TEST(Lists, Versions) {
  char buf[32];
  char lz4v[32], zstdv[32], densv[32];
  snprintf(lz4v, 32, "%d.%d.%d", LZ4_VERSION_MAJOR, LZ4_VERSION_MINOR, LZ4_VERSION_RELEASE);
  snprintf(zstdv, 32, "%d.%d.%d", ZSTD_VERSION_MAJOR, ZSTD_VERSION_MINOR, ZSTD_VERSION_RELEASE);
  snprintf(densv, 32, "%d.%d.%d", density_version_major(), density_version_minor(), density_version_revision());
  struct Case {
    int id;
    const char *info, *want;
  } cases[] = {
      {190, "130\tLz4\tx\ty", lz4v}, {191, "", lz4v},          {192, "130", lz4v},
      {292, "15-04\tZSTD\tx\ty", zstdv}, {68, "1.3\tLzVexa\t\t", "1.3"}, {177, "no tab", ""},
      {177, "\tname", ""},
      // Density reports its own version, not the table's.
      {182, "0.12.0\tDensity\tx\ty", densv}, {183, "", densv}, {184, "0.12.0", densv},
  };
  for (const Case &c : cases) EXPECT_STREQ(codver(c.id, c.info, buf), c.want) << c.id;
}
