// Option parsing, size arguments, list resolution and the start-up tables.
#include <gtest/gtest.h>

#include "anst.h"
#include "core_testutil.h"

using namespace coretest;

// A lower-case suffix is decimal and an upper-case one binary: 64k is 64000 and 64K is 65536. With
// no suffix, or an unknown one, the number counts MiB, so 7x is 7 * 1048576 = 7340032. Text
// without digits gives 0. For 4G the product is 2^32, whose low 32 bits are all zero, which is why
// argtoi gives 0 where argtol gives the full value.
TEST(SizeArgs, Suffixes) {
  struct Case {
    const char *text;
    int64_t i;  // argtoi
    int64_t l;  // argtol
  } cases[] = {
      {"64", 67108864, 67108864},   {"64K", 65536, 65536},          {"64k", 64000, 64000},
      {"3m", 3000000, 3000000},     {"2g", 2000000000, 2000000000}, {"5M", 5242880, 5242880},
      {"1G", 1073741824, 1073741824}, {"4G", 0, 4294967296LL},      {"7x", 7340032, 7340032},
      {"abc", 0, 0},                {"-1", -1048576, -1048576},     {"+2K", 2048, 2048},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(argtoi(c.text), c.i) << c.text;
    EXPECT_EQ(argtol(c.text), c.l) << c.text;
  }
}

// The cases sit on both sides of the limit. 8796093022207 is 2^43 - 1, and times 2^20 that is 2^63
// - 2^20, which still fits; one more reaches 2^63 and is held at INT64_MAX. The negative
// counterpart lands exactly on INT64_MIN. Digits that overflow before the suffix is applied
// saturate as well.
TEST(SizeArgs, ProductsPastTheRangeSaturate) {
  struct Case {
    const char *text;
    int64_t l;
  } cases[] = {
      {"99999999999999", INT64_MAX},        {"8796093022207", 9223372036853727232LL},
      {"8796093022208", INT64_MAX},         {"-8796093022208", INT64_MIN},
      {"99999999999999999999G", INT64_MAX}, {"9223372036854775807k", INT64_MAX},
      {"-99999999999999999999", INT64_MIN}, {"9007199254740991K", 9223372036854774784LL},
  };
  for (const Case &c : cases) EXPECT_EQ(argtol(c.text), c.l) << c.text;
}

// Parses the command line and reports one setting as text.
static std::string parsed(std::vector<std::string> args, const std::string &what) {
  // Many options write to globals such as tm_tx and cmp, so a case would otherwise inherit the
  // settings of the one before.
  reset();
  // The program name goes in before the pointers are taken, because an insertion moves the strings
  // they would point to.
  args.insert(args.begin(), "ravelmark");
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  runopts o;
  // The return value is the index of the first operand. Options may follow operands: with f1 -b 1K
  // f2 the argv entries from first onwards are f1 and f2, so parseopts reorders argv.
  int first = parseopts((int)args.size(), argv.data(), &o);
  std::map<std::string, std::string> v = {
      {"bsize", std::to_string(o.bsize) + "/" + std::to_string(o.bgiven)},
      {"blimit", std::to_string(o.blimit)},
      {"codecs", o.codecs},
      {"transforms", o.transforms ? o.transforms : "-"},
      {"glist", std::to_string(o.glist)},
      {"mpath", o.mpath ? o.mpath : "-"},
      {"recursive", std::to_string(o.recursive)},
      {"tm_tx", std::to_string(tm_tx)},
      {"tm_TX", std::to_string(tm_TX)},
      {"tm_slp", std::to_string(tm_slp)},
      {"repc", std::to_string(tm_repc) + "/" + std::to_string(tm_Repc)},
      {"repd", std::to_string(tm_repd) + "/" + std::to_string(tm_Repd)},
      {"cmp", std::to_string(cmp)},
      {"fac", std::to_string(fac)},
      {"flags", std::to_string(prts) + std::to_string(mode) + std::to_string(mcpy) + std::to_string(tincx)},
      {"verbose", std::to_string(verbose)},
      {"simd", std::to_string(simd)},
      {"segs", std::to_string(seg_hufx) + "/" + std::to_string(seg_anx) + "/" + std::to_string(seg_ans) + "/" +
                   std::to_string(seg_huf)},
  };
  std::string ops;
  for (int i = first; i < (int)args.size(); i++) ops += std::string(argv[i]) + ";";
  v["operands"] = ops;
  // A misspelt setting name makes at() throw, where operator[] would quietly give an empty string.
  return v.at(what);
}

// Settings with two numbers are printed as a pair, and flags puts prts, mode, mcpy and tincx side
// by side, so 0213 means -a cleared prts, -m counted to 2, -P set mcpy and -U counted to 3. Block
// sizes stop at 1 GiB while the -B limit keeps 64 bits. Times are given in seconds and kept in
// microseconds, with negatives raised to 0. Order matters for repeats: -i0 sets both counts to 1,
// so a later -I4 raises the second, but an earlier one is lost.
TEST(Options, Settings) {
  struct Case {
    std::vector<std::string> args;
    const char *what;
    const char *want;
  } cases[] = {
      {{}, "bsize", "1073741824/0"},
      {{}, "blimit", "1073741824"},
      {{}, "codecs", "fast"},
      {{}, "repc", "1073741824/5"},
      {{}, "tm_tx", "2000000"},
      {{}, "tm_TX", "120000000"},
      {{}, "segs", "11264/12288/32768/32768"},
      {{}, "flags", "1000"},
      {{"-b", "64K"}, "bsize", "65536/1"},
      {{"-b", "4G"}, "bsize", "1073741824/1"},
      {{"-b", "2"}, "bsize", "2097152/1"},
      {{"-b", "99999999999999"}, "bsize", "1073741824/1"},
      {{"-W", "99999999999999"}, "segs", "1073741824/12288/32768/32768"},
      {{"-B", "99999999999999"}, "blimit", "9223372036854775807"},
      {{"-B", "4G"}, "blimit", "4294967296"},
      {{"-B1000k"}, "blimit", "1000000"},
      {{"-t", "3"}, "tm_tx", "3000000"},
      {{"-t", "-2"}, "tm_tx", "0"},
      {{"-T0"}, "tm_TX", "0"},
      {{"-T", "-1"}, "tm_TX", "0"},
      {{"-S", "-5"}, "tm_slp", "0"},
      {{"-S", "3"}, "tm_slp", "3"},
      {{"-i", "0"}, "repc", "1/1"},
      {{"-i", "7"}, "repc", "7/5"},
      {{"-i0", "-I4"}, "repc", "1/4"},
      {{"-I4", "-i0"}, "repc", "1/1"},
      {{"-I", "0"}, "repc", "1073741824/1"},
      {{"-j", "0"}, "repd", "1/1"},
      {{"-J", "0"}, "repd", "1073741824/1"},
      {{"-J", "3", "-J", "2"}, "repd", "1073741824/2"},
      {{"-H", "2"}, "cmp", "2"},
      {{"-H", "-1"}, "cmp", "-1"},
      {{"-F", "2.5"}, "fac", "2.500000"},
      {{"-a", "-m", "-m", "-P", "-U", "-U", "-U"}, "flags", "0213"},
      {{"-W", "100k", "-X", "12", "-Y", "1K", "-Z", "4G"}, "segs", "100000/12582912/1024/1073741824"},
      {{"-e", "lzma,9"}, "codecs", "lzma,9"},
      {{"-E", "memcpy"}, "transforms", "memcpy"},
      {{"-g", "2"}, "glist", "2"},
      {{"-M", "out", "-r", "-r"}, "mpath", "out"},
      {{"-r", "-r"}, "recursive", "2"},
      {{"-v3"}, "verbose", "3"},
      {{"-V", "3"}, "simd", "3"},
      {{"-R", "remark", "-C", "5"}, "codecs", "fast"},
      {{"f1", "-b", "1K", "f2"}, "operands", "f1;f2;"},
      {{"f1", "-b", "1K", "f2"}, "bsize", "1024/1"},
  };
  for (const Case &c : cases) {
    std::string a;
    for (auto &s : c.args) a += s + " ";
    EXPECT_EQ(parsed(c.args, c.what), c.want) << a << "-> " << c.what;
  }
}

// The parse runs in a child process, since it ends the program. The status 255 is the low byte of
// -1. The source line in the message is matched as any number, so edits to the program do not
// break the test. The last case checks that a huge negative size stays negative and does not wrap
// round to something acceptable.
TEST(OptionsDeath, BlockSizeBelowOne) {
  struct Case {
    const char *opt, *value, *message;
  } cases[] = {
      {"-b", "0", "option -b: block size must be at least 1"},
      {"-W", "-3", "option -W: block size must be at least 1"},
      {"-X", "0K", "option -X: block size must be at least 1"},
      {"-Y", "x", "option -Y: block size must be at least 1"},
      {"-Z", "0", "option -Z: block size must be at least 1"},
      {"-b", "-99999999999999", "option -b: block size must be at least 1"},
  };
  for (const Case &c : cases) {
    EXPECT_EXIT(parsed({c.opt, c.value}, "bsize"), testing::ExitedWithCode(255),
                std::string("ravelmark/ravelmark.cpp:blocksize:[0-9]+:") + c.message)
        << c.opt;
  }
}

// The default arguments are the block size and given flag that a command line without -b produces.
static std::string selected(const char *list, int bsize = 1 << 30, int bgiven = 0) {
  plugstat tab[PLUG_MAX];
  int n = codlist(list, tab, bsize, bgiven);
  std::string s;
  for (int k = 0; k < n; k++) s += std::string(tab[k].name) + ";";
  // An entry with id -1 ends the table, so a list must leave one slot free for it.
  EXPECT_EQ(tab[n].id, -1);
  return s;
}

// Each name ends in a semicolon, which lets a test cut one entry out as plain text: "lz4 1;" is
// the 6 characters replaced below.
static const char *FAST =
    "lzvexa 10;lzvexa 10.1;lzvexa 11;lzvexa 12;lzvexa 20;lzvexa 20.1;lzvexa 21;lzvexa 22;lzvexa 30;"
    "lzvexa 30.1;lzvexa 31;lzvexa 32;brotli 1;brotli 5;density 2;gipfeli;lz4 1;lz4 9;shrinker;snappy;"
    "snappy-c;zlib 1;zlib 6;zlib 9;zstd;";

// Names match in any case, and a comma stands for the blank before the level. A codec named twice
// keeps its first place, so lz4 1/fast moves lz4 1 to the front and drops it from the group. An
// empty token ends the list, which is why /memcpy selects nothing. Tokens that merely begin with
// fast, such as fastlz 1, select the whole group.
TEST(CodecList, Resolution) {
  reset();
  struct Case {
    const char *list;
    std::string want;
  } cases[] = {
      {"lzma,9/zlib,6", "lzma 9;zlib 6;"},
      {"LZ4 1", "lz4 1;"},
      {"ZLIB,1", "zlib 1;"},
      {"fastlz 1", FAST},
      {"fastlz,2", FAST},
      {"fast", FAST},
      {"fast/lz4 1", FAST},
      {"lz4 1/fast", std::string("lz4 1;") + std::string(FAST).replace(std::string(FAST).find("lz4 1;"), 6, "")},
      {"pareto",
       "lzvexa 10;lzvexa 10.1;lzvexa 11;lzvexa 12;lzvexa 20;lzvexa 20.1;lzvexa 21;lzvexa 22;lzvexa 30;"
       "lzvexa 30.1;lzvexa 31;lzvexa 32;lz4 1;lz4 9;"},
      {"optimal", "lzvexa 19;lzvexa 29;lzvexa 39;lzvexa 49;brotli 11;lzham 4;lzma 9;zopfli;"},
      {"ecoder",
       "VexaHF;VexaANX;VexaAC byte;VexaRC o0;fsc;fse;fsehuf;FastHF;FastAC;arith_static;rans_static4c;"
       "rans_static64c;subotin;zlibh;"},
      {"ecoder1",
       "VexaHF;VexaANX;VexaANXX;VexaAC byte;VexaRC o0;VexaRC o1;fsc;fse;fsehuf;FastHF;FastAC;arith_static;"
       "rans_static4c;rans_static4c o1;rans_static64c;rans_static64c o1;subotin;zlibh;"},
      {"memcpy//libmemcpy", "memcpy;"},
      {"memcpy/memcpy/MEMCPY", "memcpy;"},
      {"libmemcpy/memcpy/", "libmemcpy;memcpy;"},
      {"/", ""},
      {"/memcpy", ""},
      {"", ""},
      {"libmemcpy/zlib,9/lzma,1", "libmemcpy;zlib 9;lzma 1;"},
      {"VexaANS", "VexaANS;"},
  };
  for (const Case &c : cases) EXPECT_EQ(selected(c.list), c.want) << c.list;
}

// A name that has levels needs one, so plain lz4 is not found. In the last case memcpy has no
// comma and uses up the first comma of zlib,6, and then zlib's own token turns the second into a
// blank, leaving "zlib 6 ".
TEST(CodecListDeath, NotFound) {
  reset();
  struct Case {
    const char *list, *token;
  } cases[] = {
      {"lz4", "lz4"},
      {"memcpy/nosuch", "nosuch"},
      {"lzma,9,", "lzma 9,"},
      // A token without a comma turns the next token's first comma into a blank.
      {"memcpy/zlib,6,", "zlib 6 "},
  };
  for (const Case &c : cases)
    EXPECT_EXIT(selected(c.list), testing::ExitedWithCode(255),
                std::string("ravelmark/ravelmark.cpp:codlist:[0-9]+:library: '") + c.token + "' not found")
        << c.list;
}

TEST(CodecList, BlockSizes) {
  reset();
  // These two values differ from each other and from 4096, so every result shows which setting it
  // came from. The general copy row takes the block size given; the entropy coders take their own
  // segment size.
  seg_ans = 1000;
  seg_huf = 2000;
  plugstat tab[PLUG_MAX];
  int n = codlist("memcpy/fse/fsehuf/zlibh/rans_static4c o1", tab, 4096, 1);
  ASSERT_EQ(n, 5);
  int want[] = {4096, 1000, 2000, 2000, 1000};
  for (int k = 0; k < n; k++) {
    EXPECT_EQ(tab[k].blksize, want[k]) << tab[k].name;
    EXPECT_EQ(tab[k].err, 0);
    EXPECT_EQ(tab[k].len, 0u);
  }
  EXPECT_EQ(codlist("zlib 1", tab, 1 << 30, 0), 1);
  EXPECT_EQ(tab[0].blksize, 1 << 30);
}

TEST(CodecList, AddStepSkipsPresentIds) {
  plugstat tab[PLUG_MAX];
  int count = 0;
  EXPECT_EQ(plugins(tab, &plugs[0], &count, 100, 1), 0);
  // Adding an id already in the table returns -1 and leaves the count alone, which is how codec
  // lists lose their duplicates.
  EXPECT_EQ(plugins(tab, &plugs[0], &count, 100, 1), -1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(tab[0].id, plugs[0].id);
  EXPECT_STREQ(tab[0].info, plugs[0].info);
}

TEST(TransformList, Resolution) {
  reset();
  int ids[34];
  EXPECT_EQ(translist("memcpy/LIBMEMCPY", ids, 34), 2);
  // The ids follow the order of the list: 301 is memcpy and 300 is libmemcpy.
  EXPECT_EQ(ids[0], 301);
  EXPECT_EQ(ids[1], 300);
  EXPECT_EQ(translist("zlib,9//memcpy", ids, 34), 1);
  EXPECT_EQ(ids[0], 285);
  EXPECT_EXIT(translist("fast", ids, 34), testing::ExitedWithCode(255), "transform: 'fast' not found");
  std::string many;
  for (int i = 0; i < 35; i++) many += "memcpy/";
  // Each entry is 7 characters with its slash, so cutting 7 leaves 34 entries, which just fill the
  // array. Duplicates count here, unlike in a codec list, and the closing slash adds nothing.
  EXPECT_EQ(translist(many.substr(0, many.size() - 7 * 1).c_str(), ids, 34), 34);
  EXPECT_EXIT(translist(many.c_str(), ids, 34), testing::ExitedWithCode(255), "transform: more than 34 transforms");
}

TEST(Startup, CostTables) {
  beini();
  struct Case {
    const uint16_t *tab;
    int i;
    int want;
  } cases[] = {
      {logtab, 0, 768},   {logtab, 1, 895},    {logtab, 2, 767},    {logtab, 4, 639},
      {logtab, 16, 383},  {logtab, 32, 255},   {logtab, 128, 0},    {logtaba, 0, 0},
      {logtaba, 1, 0},    {logtaba, 8, 3071},  {logtaba, 64, 6143}, {logtaba, 128, 7167},
  };
  for (const Case &c : cases) EXPECT_EQ(c.tab[c.i], c.want) << (c.tab == logtab ? "logtab " : "logtaba ") << c.i;
  // The loops start at 2 because entry 0 lies outside the order: logtab holds 768 there and 895 at
  // 1. From 1 on, each doubling of the index lowers logtab by 128 (895, 767, 639), and logtaba
  // gains 1024 per doubling (6143 at 64, 7167 at 128).
  for (int i = 2; i <= 128; i++) EXPECT_LE(logtab[i], logtab[i - 1]);
  for (int i = 2; i <= 2048; i++) EXPECT_GE(logtaba[i], logtaba[i - 1]);
  EXPECT_EQ(prunelen, 512);
}

TEST(Summary, Order) {
  plugstat a[4] = {};
  a[0].len = 10, a[0].td = 5, a[0].name = "a";
  a[1].len = 10, a[1].td = 2, a[1].name = "b";
  a[2].len = 3, a[2].td = 9, a[2].name = "c";
  // The low 32 bits of this length are zero, so a comparison that cut the difference down to an
  // int would not sort d last. Length decides first and decode time breaks ties, putting b before
  // a.
  a[3].len = 1ull << 40, a[3].td = 0, a[3].name = "d";
  std::qsort(a, 4, sizeof a[0], libcmp);
  EXPECT_STREQ(a[0].name, "c");
  EXPECT_STREQ(a[1].name, "b");
  EXPECT_STREQ(a[2].name, "a");
  EXPECT_STREQ(a[3].name, "d");
}
