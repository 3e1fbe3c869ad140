// The codec table, its dispatch and the codec lists.
#include <gtest/gtest.h>
#include <lz4.h>
#include <strings.h>
#include <zstd.h>

#include "density.h"

#include <map>
#include <set>

#include "core_testutil.h"

using namespace coretest;

// Checks the codec table, the calls that pick a codec by its id, and the lookup of version texts.
// The table ends at a row with id -1, and the tests rely on that row both for counting and for
// stopping name searches. Its size and contents are pinned row by row, so any added, moved or
// reworded codec needs a matching change here. The dispatch tests run the two copy codecs for real
// and then route a call through the global test hook, which must be cleared again afterwards.
static int rows() {
  int n = 0;
  while (plugs[n].id != -1) n++;
  return n;
}

TEST(Table, Rows) {
  // Fatal, because the code below indexes the table up to 125, which is only valid when the end
  // row is exactly there.
  ASSERT_EQ(rows(), 125);
  // The end row has empty strings and not null pointers, so code that stops on it may still read
  // its name and text.
  EXPECT_STREQ(plugs[125].name, "");
  EXPECT_STREQ(plugs[125].info, "");
  std::set<int> ids;
  std::set<std::string> names;
  for (int k = 0; k < 125; k++) {
    const plugdef &p = plugs[k];
    // Codecs are called by id alone, so two rows with one id could not be told apart. insert
    // reports through second whether the id was new.
    EXPECT_TRUE(ids.insert(p.id).second) << p.id;
    // Names must differ by more than case. A new row "LZ4 1" would fail here because "lz4 1"
    // exists.
    std::string lower = p.name;
    for (char &c : lower) c = (char)tolower(c);
    EXPECT_TRUE(names.insert(lower).second) << p.name;
    // The table itself sets no block size for any row.
    EXPECT_EQ(p.blksize, 0) << p.name;
    EXPECT_LT(strlen(p.info), 255u) << p.name;
    if (p.info[0]) {
      int tabs = 0;
      // A text that is not empty has four fields: version, library, home page and licence. Empty
      // fields keep their tabs, as in "1.3\tLzVexa\t\t", so counting three tabs is enough to prove
      // the layout. A tab inside a field would shift the ones after it.
      for (const char *c = p.info; *c; c++) tabs += *c == '\t';
      EXPECT_EQ(tabs, 3) << p.name;
    }
  }
  // Spot checks by position. Ids do not rise with the index: row 0 has id 68 and row 1 has 67, so
  // an index must never be used in place of an id.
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

// Every row in table order: id, name, flags, and the version, library and licence of its text.
// Rows of one library share one text; a null library is a coder title of free wording.
TEST(Table, EveryRow) {
  // The expected table, compared by position. The strings are matched exactly, so "BSD like", "BSD
  // Like", "BSD License" and "BSD Licence" are four different values. An empty version marks a row
  // without any text. The home-page field is not listed here.
  struct Case {
    int id;
    const char *name;
    int flags;
    const char *version, *library, *licence;
  } cases[] = {
      {68, "lzvexa 10", 0x3, "1.3", "LzVexa", ""},
      {67, "lzvexa 10.1", 0x3, "1.3", "LzVexa", ""},
      {69, "lzvexa 11", 0x3, "1.3", "LzVexa", ""},
      {70, "lzvexa 12", 0x3, "1.3", "LzVexa", ""},
      {71, "lzvexa 19", 0x10, "1.3", "LzVexa", ""},
      {73, "lzvexa 20", 0x3, "1.3", "LzVexa", ""},
      {72, "lzvexa 20.1", 0x3, "1.3", "LzVexa", ""},
      {74, "lzvexa 21", 0x3, "1.3", "LzVexa", ""},
      {75, "lzvexa 22", 0x3, "1.3", "LzVexa", ""},
      {76, "lzvexa 29", 0x10, "1.3", "LzVexa", ""},
      {78, "lzvexa 30", 0x3, "1.3", "LzVexa", ""},
      {77, "lzvexa 30.1", 0x3, "1.3", "LzVexa", ""},
      {79, "lzvexa 31", 0x3, "1.3", "LzVexa", ""},
      {80, "lzvexa 32", 0x3, "1.3", "LzVexa", ""},
      {81, "lzvexa 39", 0x10, "1.3", "LzVexa", ""},
      {87, "lzvexa 49", 0x10, "1.3", "LzVexa", ""},
      {144, "bcm", 0x0, "1.0", "bcm", "Public Domain"},
      {108, "VexaHF", 0x40, "15.08", "VexaHF-Huffmann Coding", ""},
      {131, "VexaANS", 0x0, "1.2", "VexaANX-Asymmetric Numeral Systems", ""},
      {129, "VexaANX", 0x40, "1.2", "VexaANX-Asymmetric Numeral Systems", ""},
      {130, "VexaANXX", 0x80, "1.2", "VexaANX-Asymmetric Numeral Systems", ""},
      {112, "VexaAC byte", 0x40, "1.2", "VexaRC-Range Coder", ""},
      {113, "VexaRC o0", 0x40, "1.2", "VexaRC-Range Coder", ""},
      {114, "VexaRC o1", 0x80, "1.2", "VexaRC-Range Coder", ""},
      {142, "balz", 0x0, "1.0", "balz", "Public Domain"},
      {143, "balz x", 0x0, "1.0", "balz", "Public Domain"},
      {155, "brieflz", 0x0, "1.1.0", "BriefLz", "BSD like"},
      {156, "brotli 0", 0x0, "0.2.0", "Brotli", "Apache License"},
      {157, "brotli 1", 0x2, "0.2.0", "Brotli", "Apache License"},
      {158, "brotli 2", 0x0, "0.2.0", "Brotli", "Apache License"},
      {159, "brotli 3", 0x0, "0.2.0", "Brotli", "Apache License"},
      {160, "brotli 4", 0x0, "0.2.0", "Brotli", "Apache License"},
      {161, "brotli 5", 0x2, "0.2.0", "Brotli", "Apache License"},
      {162, "brotli 6", 0x0, "0.2.0", "Brotli", "Apache License"},
      {163, "brotli 7", 0x0, "0.2.0", "Brotli", "Apache License"},
      {164, "brotli 8", 0x0, "0.2.0", "Brotli", "Apache License"},
      {165, "brotli 9", 0x0, "0.2.0", "Brotli", "Apache License"},
      {166, "brotli 10", 0x0, "0.2.0", "Brotli", "Apache License"},
      {167, "brotli 11", 0x10, "0.2.0", "Brotli", "Apache License"},
      {168, "bscst 3", 0x0, "3.1.0", "bsc", "Apache License"},
      {169, "bscst 4", 0x0, "3.1.0", "bsc", "Apache License"},
      {170, "bscst 5", 0x0, "3.1.0", "bsc", "Apache License"},
      {171, "bscst 6", 0x0, "3.1.0", "bsc", "Apache License"},
      {172, "bscst 7", 0x0, "3.1.0", "bsc", "Apache License"},
      {173, "bscst 8", 0x0, "3.1.0", "bsc", "Apache License"},
      {175, "bsc 8", 0x0, "3.1.0", "bsc", "Apache License"},
      {176, "bsc 9", 0x0, "3.1.0", "bsc", "Apache License"},
      {177, "bzip2", 0x0, "1.06", "Bzip2", "BSD like"},
      {179, "crush", 0x0, "1.0.0", "Crush", "Public Domain"},
      {180, "crush f", 0x0, "1.0.0", "Crush", "Public Domain"},
      {181, "crush x", 0x0, "1.0.0", "Crush", "Public Domain"},
      {182, "density 1", 0x0, "0.12.0", "Density", "BSD License"},
      {183, "density 2", 0x2, "0.12.0", "Density", "BSD License"},
      {184, "density 3", 0x0, "0.12.0", "Density", "BSD License"},
      {185, "doboz", 0x0, "14-01-14", "Doboz", "BSD Like"},
      {186, "fastlz 1", 0x0, "0.1.0", "FastLz", "BSD License"},
      {187, "fastlz 2", 0x0, "0.1.0", "FastLz", "BSD License"},
      {188, "gipfeli", 0x2, "11.10", "Gipfeli", "Apache License"},
      {190, "lz4 0", 0x0, "130", "Lz4", "BSD License"},
      {191, "lz4 1", 0x3, "130", "Lz4", "BSD License"},
      {192, "lz4 9", 0x3, "130", "Lz4", "BSD License"},
      {194, "lzf vf", 0x0, "3.6", "LzF", "BSD License"},
      {193, "lzf uf", 0x0, "3.6", "LzF", "BSD License"},
      {195, "lzg 1", 0x0, "1.0.8", "LibLzg", "BSD like"},
      {199, "lzg 5", 0x0, "1.0.8", "LibLzg", "BSD like"},
      {202, "lzg 8", 0x0, "1.0.8", "LibLzg", "BSD like"},
      {204, "lzham 0", 0x0, "1.0", "Lzham", "MIT license"},
      {205, "lzham 1", 0x0, "1.0", "Lzham", "MIT license"},
      {206, "lzham 2", 0x0, "1.0", "Lzham", "MIT license"},
      {207, "lzham 3", 0x0, "1.0", "Lzham", "MIT license"},
      {208, "lzham 4", 0x10, "1.0", "Lzham", "MIT license"},
      {209, "lzham 9", 0x0, "1.0", "Lzham", "MIT license"},
      {212, "lzma 0", 0x0, "15.09", "Lzma", "Public Domain"},
      {213, "lzma 1", 0x0, "15.09", "Lzma", "Public Domain"},
      {214, "lzma 2", 0x0, "15.09", "Lzma", "Public Domain"},
      {215, "lzma 3", 0x0, "15.09", "Lzma", "Public Domain"},
      {216, "lzma 4", 0x0, "15.09", "Lzma", "Public Domain"},
      {217, "lzma 5", 0x0, "15.09", "Lzma", "Public Domain"},
      {218, "lzma 6", 0x0, "15.09", "Lzma", "Public Domain"},
      {219, "lzma 7", 0x0, "15.09", "Lzma", "Public Domain"},
      {220, "lzma 8", 0x0, "15.09", "Lzma", "Public Domain"},
      {221, "lzma 9", 0x10, "15.09", "Lzma", "Public Domain"},
      {244, "pithy 0", 0x0, "2011", "Pithy", "BSD Licence"},
      {245, "pithy 1", 0x0, "2011", "Pithy", "BSD Licence"},
      {246, "pithy 2", 0x0, "2011", "Pithy", "BSD Licence"},
      {247, "pithy 3", 0x0, "2011", "Pithy", "BSD Licence"},
      {248, "pithy 4", 0x0, "2011", "Pithy", "BSD Licence"},
      {249, "pithy 5", 0x0, "2011", "Pithy", "BSD Licence"},
      {250, "pithy 6", 0x0, "2011", "Pithy", "BSD Licence"},
      {251, "pithy 7", 0x0, "2011", "Pithy", "BSD Licence"},
      {252, "pithy 8", 0x0, "2011", "Pithy", "BSD Licence"},
      {253, "pithy 9", 0x0, "2011", "Pithy", "BSD Licence"},
      {257, "shrinker", 0x2, "0.1/r9", "Shrinker", "BSD Licence"},
      {258, "snappy", 0x2, "1.1.2/14-02", "Snappy", "Apache License"},
      {259, "snappy-c", 0x2, "1.1.2/14.04", "Snappy-c", "BSD Like"},
      {277, "zlib 1", 0x2, "1.2.8", "zlib", "zlib license"},
      {278, "zlib 2", 0x0, "1.2.8", "zlib", "zlib license"},
      {279, "zlib 3", 0x0, "1.2.8", "zlib", "zlib license"},
      {280, "zlib 4", 0x0, "1.2.8", "zlib", "zlib license"},
      {281, "zlib 5", 0x0, "1.2.8", "zlib", "zlib license"},
      {282, "zlib 6", 0x2, "1.2.8", "zlib", "zlib license"},
      {283, "zlib 7", 0x0, "1.2.8", "zlib", "zlib license"},
      {284, "zlib 8", 0x0, "1.2.8", "zlib", "zlib license"},
      {285, "zlib 9", 0x2, "1.2.8", "zlib", "zlib license"},
      {286, "zling 0", 0x0, "15-09", "Libzling", "BSD License"},
      {287, "zling 1", 0x0, "15-09", "Libzling", "BSD License"},
      {288, "zling 2", 0x0, "15-09", "Libzling", "BSD License"},
      {289, "zling 3", 0x0, "15-09", "Libzling", "BSD License"},
      {290, "zling 4", 0x0, "15-09", "Libzling", "BSD License"},
      {291, "zopfli", 0x10, "15-05", "Zopfli", "Apache License"},
      {292, "zstd", 0x2, "15-04", "ZSTD", "BSD License"},
      {301, "memcpy", 0x0, "", nullptr, ""},
      {300, "libmemcpy", 0x0, "", nullptr, ""},
      {297, "fsc", 0x140, "15.05", nullptr, "Apache License"},
      {298, "fse", 0x140, "15.08", "Finite State Entropy", "BSD License"},
      {299, "fsehuf", 0x240, "15.08", "Finite State Entropy", "BSD License"},
      {296, "FastHF", 0x40, "2006", "Fast HF", "BSD like"},
      {295, "FastAC", 0x40, "2006", "Fast AC", "BSD like"},
      {294, "arith_static", 0x140, "15.07", nullptr, "BSD License"},
      {137, "rans_static4c", 0x140, "15.08", nullptr, "Public Domain"},
      {138, "rans_static4c o1", 0x180, "15.08", nullptr, "Public Domain"},
      {139, "rans_static64c", 0x140, "15.08", nullptr, "Public Domain"},
      {140, "rans_static64c o1", 0x180, "15.08", nullptr, "Public Domain"},
      {302, "subotin", 0x40, "2000", "subotin", ""},
      {309, "zlibh", 0x240, "1.2.8", "Huffmann Coder zLib", "BSD License"},
  };
  // Ties the list to the table size, since the loop below reads 125 cases. A new codec needs a new
  // line above and a new count here and in the row test.
  ASSERT_EQ(sizeof cases / sizeof *cases, 125u);
  // Holds the first full text seen for each combination of version, library and licence, so later
  // rows of the same library can be compared with it.
  std::map<std::string, const char *> texts;
  for (size_t k = 0; k < 125; k++) {
    const Case &c = cases[k];
    const plugdef &p = plugs[k];
    EXPECT_EQ(p.id, c.id) << k;
    EXPECT_STREQ(p.name, c.name) << k;
    EXPECT_EQ(p.flags, c.flags) << c.name;
    // Only memcpy and libmemcpy take this path. Their text must be completely empty, and there are
    // no fields to split.
    if (!*c.version) {
      EXPECT_STREQ(p.info, "") << c.name;
      continue;
    }
    auto f = fields(p.info);
    ASSERT_EQ(f.size(), 4u) << c.name;
    EXPECT_EQ(f[0], c.version) << c.name;
    // With a null library the title is left unchecked, while the version and licence still are.
    if (c.library) EXPECT_EQ(f[1], c.library) << c.name;
    EXPECT_EQ(f[3], c.licence) << c.name;
    // The null library becomes an empty part of the key. The four rans rows therefore share
    // "15.08||Public Domain" and must have the same title, while arith_static gets the key
    // "15.07||BSD License" of its own.
    std::string key = std::string(c.version) + "|" + (c.library ? c.library : "") + "|" + c.licence;
    // emplace keeps an existing entry and returns it, so the first row of a library sets the text
    // and each later one is compared with it. This covers the home page too, which the field
    // checks above skip: a different page in a single brotli row would fail here.
    auto at = texts.emplace(key, p.info).first;
    EXPECT_STREQ(at->second, p.info) << c.name;
  }
}

TEST(Table, InfoTexts) {
  // Rows whose library is served by a stand-in say so in the home-page field.
  const char *standin[] = {"bcm", "balz", "brieflz", "bscst 3", "bsc 9", "crush", "density 1", "doboz",
                           "fastlz 1", "gipfeli", "lzg 1", "lzham 0", "pithy 0", "shrinker", "snappy-c",
                           "zling 0", "fsc", "FastHF", "FastAC", "arith_static", "rans_static4c",
                           "rans_static64c o1", "subotin", "zlibh"};
  for (const char *name : standin) {
    // Searches by exact name and stops at the end row, so a name that is not in the table leaves p
    // at id -1. The check below turns that into a failure that shows the name.
    const plugdef *p = plugs;
    while (p->id != -1 && strcmp(p->name, name) != 0) p++;
    ASSERT_NE(p->id, -1) << name;
    auto f = fields(p->info);
    ASSERT_EQ(f.size(), 4u) << name;
    EXPECT_EQ(f[2], "stand-in layer, see README") << name;
  }
  // These rows are looked up by name and not by position, so this part still holds when the table
  // is reordered.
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
  // All 25 entries are pinned by index, zeros included, so a value inserted in the middle shows up
  // as a failure at each index where the shifted value differs.
  const unsigned char want[25] = {0, 0, 0, 0, 0, 12, 18, 20, 28, 0, 12, 20, 24, 28, 0,
                                  17, 20, 26, 28, 0, 16, 20, 26, 28, 0};
  for (int i = 0; i < 25; i++) EXPECT_EQ(chbits[i], want[i]) << i;
}

// Runs the two copy codecs through the real dispatch by id, 301 for memcpy and 300 for libmemcpy.
// They store the data unchanged and report its length, so 5000 bytes in must give 5000 out and the
// same bytes back.
TEST(Dispatch, CopyRows) {
  auto in = pattern(5000, 7);
  for (int id : {301, 300}) {
    // The output has 1000 bytes to spare, so the first call cannot fail for lack of room. The
    // short-room case below passes 4999 as the limit, one byte less than needed, while the buffer
    // itself stays larger.
    std::vector<unsigned char> out(6000, 0), back(5000, 0);
    EXPECT_EQ(codcomp(in.data(), 5000, out.data(), 6000, id), 5000) << id;
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    coddecomp(out.data(), 5000, back.data(), 5000, id);
    EXPECT_EQ(back, in);
    // Without room for the copy the row fails instead of writing past its space.
    EXPECT_EQ(codcomp(in.data(), 5000, out.data(), 4999, id), 0) << id;
    // Empty input returns 0 as well, even with no room at all. A result of 0 therefore means
    // failure only when the input was not empty.
    EXPECT_EQ(codcomp(in.data(), 0, out.data(), 0, id), 0) << id;
  }
  char dst[4] = {};
  // Like memcpy, the function returns its destination. The length of 4 includes the terminating
  // zero of "abc", which the string comparison on the next line needs.
  EXPECT_EQ(libmemcpy(dst, "abc", 4), (void *)dst);
  EXPECT_STREQ(dst, "abc");
}

// While codtest is set, codcomp hands each call to the hook, whatever the id. Id 68 is a real
// compressor in the table, yet here it returns the input length of 3, as a plain copy would.
TEST(Dispatch, TestHook) {
  // Clears the calls and settings left by earlier tests. The count of two calls below depends on
  // it.
  reset();
  codtest = &fakehook;
  unsigned char in[3] = {1, 2, 3}, out[8];
  EXPECT_EQ(codcomp(in, 3, out, 8, 68), 3);
  // Makes the hook report failure for this id. codcomp passes the 0 on to its caller, and the
  // failed call is still recorded, which is why two calls are expected.
  fake.failid = 68;
  EXPECT_EQ(codcomp(in, 3, out, 8, 68), 0);
  ASSERT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0].id, 68);
  // The output space is passed through to the hook unchanged, so a fake codec can see the same
  // limit as a real one.
  EXPECT_EQ(fake.calls[0].room, 8);
  // The hook is global, so leaving it set would send the codec calls of later tests to the fake as
  // well.
  codtest = nullptr;
}

// The version normally comes from the row text, as the part before the first tab. Without a tab,
// or with nothing before it, the result is empty and not the whole text: "no tab" gives "". For
// the ids of lz4, zstd and density the text is ignored and the library's own version is returned,
// even when the text is empty or has no tab. This is why id 190 does not give the table's "130".
TEST(Lists, Versions) {
  char buf[32];
  char lz4v[32], zstdv[32], densv[32];
  // The expected values are formed from the libraries' version numbers, so the test still holds
  // after one of them is upgraded. Density supplies its numbers through functions, the other two
  // through header macros.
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
  // All cases use the same buffer, so each result is compared before the next call can overwrite
  // it.
  for (const Case &c : cases) EXPECT_STREQ(codver(c.id, c.info, buf), c.want) << c.id;
}
