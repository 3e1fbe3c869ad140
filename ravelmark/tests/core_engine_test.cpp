// The engine: block framing, timed runs on a fake clock, verification, failures, transforms.
#include <gtest/gtest.h>

#include "core_testutil.h"

using namespace coretest;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Frames in with becomp on one timed pass, checks the stream, decodes it back.
static std::string frame(const std::vector<unsigned char> &in, int bsize, int id, size_t room = 1 << 20) {
  // The input is copied because becomp takes a writable pointer.
  std::vector<unsigned char> src(in), out(room + 16, 0xee);
  // The engine prints progress marks while it runs; capturing them keeps them out of the test log.
  CaptureStdout();
  size_t c = becomp(src.data(), src.size(), out.data(), room, bsize, id);
  GetCapturedStdout();
  if (c == 0) return "fail";
  // The fill value and the 16 spare bytes let the check below notice a decoder that writes past
  // the end.
  std::vector<unsigned char> back(in.size() + 16, 0xcc);
  CaptureStdout();
  size_t used = bedecomp(out.data(), c, back.data(), in.size(), bsize, id);
  GetCapturedStdout();
  // The decoder must use up the stream exactly, so a field of the wrong width shows even where the
  // data happens to match.
  EXPECT_EQ(used, c);
  EXPECT_TRUE(std::equal(in.begin(), in.end(), back.begin()));
  EXPECT_EQ(back[in.size()], 0xcc);  // nothing written past the output length
  return hex(out.data(), c);
}

// One run of one pass in each direction means a codec is called once per block, so the recorded
// calls can be counted.
static void onepass() {
  reset();
  tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
}

// Each block is preceded by its length, low byte first. With a block size of 2, abc becomes 0200
// 6162 and then 0100 63, the last block taking what is left.
TEST(Framing, LengthFields) {
  onepass();
  struct Case {
    std::string in;
    int bsize;
    const char *want;
  } cases[] = {
      {"abc", 1 << 30, "0300616263"},
      {"abc", 2, "0200616201" "0063"},
      {"abcde", 2, "020061620200636401" "0065"},
      {"a", 1, "010061"},
  };
  for (const Case &c : cases) EXPECT_EQ(frame(bytes(c.in), c.bsize, 301), c.want) << c.in << " " << c.bsize;
}

TEST(Framing, WideBlocks) {
  onepass();
  struct Case {
    size_t n;
    int bsize;
    std::vector<size_t> blocks;
  } cases[] = {
      {100000, 1 << 30, {100000}},
      {1000, 1 << 30, {1000}},
      {100000, 65536, {65536, 34464}},
      {65535, 1 << 30, {65535}},
      {65536, 1 << 30, {65536}},
  };
  for (const Case &c : cases) {
    auto in = pattern(c.n, 11);
    std::string s = frame(in, c.bsize, 300);
    size_t pos = 0, total = 0;
    for (size_t b : c.blocks) {
      // The field's width depends on the length of the block itself and not on the block size
      // asked for: 1000 bytes under a 1 GiB block size get two bytes. In the 65536-byte split the
      // first block has a four-byte field and the 34464 left over a two-byte one.
      int f = b < 65536 ? 2 : 4;
      unsigned char field[4] = {(unsigned char)b, (unsigned char)(b >> 8), (unsigned char)(b >> 16),
                                (unsigned char)(b >> 24)};
      // Offsets into s are doubled because every byte is two hex digits.
      EXPECT_EQ(s.substr(pos, 2 * f), hex(field, f)) << c.n << " block " << b;
      pos += 2 * (f + b);
      total += f + b;
    }
    EXPECT_EQ(s.size(), 2 * total) << c.n;
  }
}

TEST(Framing, MultipleBlocksRecords) {
  onepass();
  // In this mode the input is a series of records, each a four-byte length and its data. The
  // length is copied to the stream unchanged and the data is then cut into blocks. In the first
  // case the second record keeps its claim of 5, but its block field says 2, the bytes really
  // there. A record of length 0 produces no block at all.
  mode = 1;
  struct Case {
    std::vector<unsigned char> in;
    int bsize;
    const char *want;
  } cases[] = {
      // Two records; the second claims 5 bytes and is cut at the end of the input.
      {{3, 0, 0, 0, 'a', 'b', 'c', 5, 0, 0, 0, 'd', 'e'}, 1 << 30, "030000000300616263050000000200" "6465"},
      {{3, 0, 0, 0, 'a', 'b', 'c'}, 2, "03000000020061620100" "63"},
      {{0, 0, 0, 0, 2, 0, 0, 0, 'x', 'y'}, 1 << 30, "00000000020000000200" "7879"},
      // A tail too short for a record length is carried over as it is.
      {{1, 0, 0, 0, 'x', 'y', 'z'}, 1 << 30, "010000000100" "78797a"},
  };
  for (const Case &c : cases) EXPECT_EQ(frame(c.in, c.bsize, 301), c.want);
}

// A failid of -1 makes every codec call fail, and -2 none. With -P a block that fails or does not
// shrink is stored as it came, with its own length in the field. Without -P the expanded ab keeps
// the codec's third byte, 5a, under a length of 3.
TEST(Framing, RawBlocksWithP) {
  onepass();
  codtest = &fakehook;
  struct Case {
    int failid, expand, mcpyflag;
    const char *in;
    int bsize;
    const char *want;
  } cases[] = {
      {-2, 1, 1, "abc", 1 << 30, "0300616263"},      // expands: stored raw
      {-1, 0, 1, "abcd", 2, "0200616202006364"},     // fails: stored raw
      {-2, 0, 1, "abc", 1 << 30, "0300616263"},      // same size: stored raw
      {-1, 0, 0, "abc", 1 << 30, "fail"},            // fails without -P: no stream
      {-2, 1, 0, "ab", 1 << 30, "030061625a"},       // expands without -P: kept as written
  };
  for (const Case &c : cases) {
    fake.failid = c.failid;
    fake.expand = c.expand;
    mcpy = c.mcpyflag;
    std::vector<unsigned char> in = bytes(c.in);
    std::vector<unsigned char> out(64, 0);
    CaptureStdout();
    size_t n = becomp(in.data(), in.size(), out.data(), 64, c.bsize, 5);
    GetCapturedStdout();
    EXPECT_EQ(n ? hex(out.data(), n) : "fail", c.want) << c.in << " fail=" << c.failid << " P=" << c.mcpyflag;
  }
  // The decoder copies a raw block back and leaves a coded one to the codec.
  mcpy = 1;
  // A fresh fake has an empty call list, so the check below proves that the codec was not called.
  // The field's 3 equals the block's full length, which is what marks it as raw.
  fake = fakecodec();
  std::vector<unsigned char> stream = {3, 0, 'a', 'b', 'c'}, out(3, 0);
  CaptureStdout();
  bedecomp(stream.data(), stream.size(), out.data(), 3, 1 << 30, 5);
  GetCapturedStdout();
  EXPECT_EQ(out, bytes("abc"));
  EXPECT_TRUE(fake.calls.empty());
  // The hook is a global, so it is taken out again before other tests use real codecs.
  codtest = nullptr;
}

// A block of 65530 bytes gets a two-byte field, but 10 more bytes make 65540, above the 65535 it
// can hold. Without -P that is a failure. With -P the block is stored raw: 2 + 65530 is 65532, and
// 65530 is fffa, written low byte first.
TEST(Framing, ShortFieldCannotHoldExpansion) {
  onepass();
  codtest = &fakehook;
  fake.expand = 10;
  auto in = pattern(65530, 2);
  std::vector<unsigned char> out(70000, 0);
  CaptureStdout();
  EXPECT_EQ(becomp(in.data(), in.size(), out.data(), out.size(), 1 << 30, 5), 0u);
  mcpy = 1;
  size_t n = becomp(in.data(), in.size(), out.data(), out.size(), 1 << 30, 5);
  GetCapturedStdout();
  EXPECT_EQ(n, 65532u);
  EXPECT_EQ(hex(out.data(), 2), "faff");
  codtest = nullptr;
}

TEST(Framing, CodecsGetTheirTrueRoom) {
  onepass();
  codtest = &fakehook;
  auto in = pattern(250, 1);
  std::vector<unsigned char> out(1000);
  CaptureStdout();
  becomp(in.data(), 250, out.data(), 1000, 100, 5);
  GetCapturedStdout();
  ASSERT_EQ(fake.calls.size(), 3u);
  // The first block's own field takes 2 of the 1000 bytes. Each finished block then uses 102, so
  // the third call is told of 794.
  EXPECT_EQ(fake.calls[0].room, 998);
  EXPECT_EQ(fake.calls[1].room, 998 - 102);
  EXPECT_EQ(fake.calls[2].room, 998 - 204);
  EXPECT_EQ(fake.calls[2].inlen, 50);
  codtest = nullptr;
}

// With -P the raw copy needs 2 + 6 = 8 bytes and 5 are allowed, the two numbers in the message.
// Running out of room for raw storage ends the program, unlike a codec that fails.
TEST(FramingDeath, Overflow) {
  onepass();
  std::vector<unsigned char> in = bytes("abcdef"), out(16);
  mcpy = 1;
  EXPECT_EXIT(becomp(in.data(), 6, out.data(), 5, 1 << 30, 301), testing::ExitedWithCode(255),
              "ravelmark/engine.cpp:overflow:[0-9]+:Overflow error 5, 8 in lib=301");
  mcpy = 0;
  // Without -P the copy row fails for lack of room instead of writing past it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(becomp(in.data(), 6, out.data(), 5, 1 << 30, 301), 0u);
  testing::internal::GetCapturedStdout();
}

// Only whole blocks count as used. In the first case ab takes 4 bytes, while the second field asks
// for 2 bytes with 1 left, so decoding stops there and the rest of the output keeps its fill.
TEST(Framing, DecoderStopsAtStreamEnd) {
  onepass();
  struct Case {
    std::vector<unsigned char> stream;
    size_t outlen;
    int bsize;
    const char *want;
    size_t used;
  } cases[] = {
      {{2, 0, 'a', 'b', 2, 0, 'c'}, 4, 2, "6162cccc", 4},  // second block passes the end
      {{2, 0, 'a', 'b', 2}, 4, 2, "6162cccc", 4},          // its field passes the end
      {{9, 0, 'a', 'b'}, 2, 1 << 30, "cccc", 0},           // a block longer than the stream
      {{}, 3, 1 << 30, "cccccc", 0},
  };
  for (const Case &c : cases) {
    std::vector<unsigned char> s(c.stream), out(c.outlen + 8, 0xcc);
    CaptureStdout();
    size_t used = bedecomp(s.data(), s.size(), out.data(), c.outlen, c.bsize, 301);
    GetCapturedStdout();
    EXPECT_EQ(hex(out.data(), c.outlen), c.want);
    EXPECT_EQ(used, c.used);
  }
}

// Times one becomp call of a fake codec that costs `cost` microseconds per block.
static std::string timedrun(uint64_t cost, size_t nblocks = 1) {
  codtest = &fakehook;
  // Costs are set per codec id, and 5 is the id passed to becomp below. The block size of 10 makes
  // the input exactly nblocks blocks.
  fake.ccost[5] = cost;
  auto in = pattern(nblocks * 10, 4);
  std::vector<unsigned char> out(nblocks * 20 + 16);
  CaptureStdout();
  becomp(in.data(), in.size(), out.data(), out.size(), 10, 5);
  return GetCapturedStdout();
}

// The fake clock moves on by 1 at each reading, so times come out exact. The result is the fastest
// run: tm_tm is its total time and tm_rm its number of passes. In the last case the first run ends
// at 61, which is not above 100, so a second starts, and at 122 no third does.
TEST(Timing, RunsAndPasses) {
  struct Case {
    uint64_t tx, TX;
    unsigned repc, Repc;
    uint64_t cost;
    const char *marks;
    uint64_t tm;
    unsigned rm;
  } cases[] = {
      // One pass per run: a pass costs its codec time plus the clock reading after it.
      {0, 1000, 1, 3, 20, "C1\b\bC2\b\bC3\b\b", 21, 1},
      // Passes until more than tm_tx has passed: 11, 22, 33 > 25.
      {25, 1000000, 1u << 30, 2, 10, "C1\b\bC2\b\b", 33, 3},
      // The pass limit ends a run first.
      {1000000, 1000000, 4, 1, 10, "C1\b\b", 44, 4},
      // No further run once more than tm_TX has passed since the step began.
      {0, 100, 1, 5, 60, "C1\b\bC2\b\b", 61, 1},
  };
  for (const Case &c : cases) {
    reset();
    tm_tx = c.tx;
    tm_TX = c.TX;
    tm_repc = c.repc;
    tm_Repc = c.Repc;
    std::string marks = timedrun(c.cost);
    EXPECT_EQ(marks, c.marks) << c.cost;
    EXPECT_EQ(tm_tm, c.tm) << c.cost;
    EXPECT_EQ(tm_rm, c.rm) << c.cost;
    EXPECT_TRUE(slept.empty());
  }
}

// The fastest run wins, and ties keep the first.
static std::vector<uint64_t> costs;
static int costcomp(unsigned char *in, int inlen, unsigned char *out, int outsize, int) {
  // The number of calls so far picks the cost, so the call has to be recorded after this line. If
  // more passes run than costs were listed, at() throws.
  fake_now += costs.at(fake.calls.size());
  fake.calls.push_back({'c', 0, inlen, outsize});
  std::memcpy(out, in, (size_t)inlen);
  return inlen;
}

TEST(Timing, BestRun) {
  reset();
  static const codhook hook = {costcomp, fakedecomp};
  codtest = &hook;
  tm_tx = 0;
  tm_repc = 1;
  tm_Repc = 4;
  // With one pass per run and the clock reading added, the runs take 51, 21, 41 and 21.
  costs = {50, 20, 40, 20};
  auto in = pattern(10, 1);
  std::vector<unsigned char> out(64);
  CaptureStdout();
  becomp(in.data(), 10, out.data(), 64, 100, 5);
  EXPECT_EQ(GetCapturedStdout(), "C1\b\bC2\b\bC3\b\bC4\b\b");
  EXPECT_EQ(tm_tm, 21u);
  EXPECT_EQ(tm_rm, 1u);
  codtest = nullptr;
}

TEST(Timing, CoolDownPersistsAcrossCalls) {
  reset();
  // One run of two passes per call: six clock readings and 80 us of codec time, 86 per call.
  tm_tx = 1000000;
  // This limit has two uses: it stops further runs of a step, and it sets how much time may go by
  // before a pause.
  tm_TX = 100;
  tm_repc = 2;
  tm_Repc = 1;
  tm_slp = 7;
  // The marks are collected over all calls, since what is tested is that the clock keeps running
  // from one call to the next and starts again after a pause.
  std::string marks;
  for (int call = 1; call <= 5; call++) marks += timedrun(40);
  // The third call finds 172 us since the clock started and pauses; so does the fifth.
  EXPECT_EQ(marks, "C1\b\bC1\b\bS\bC1\b\bC1\b\bS\bC1\b\b");
  EXPECT_EQ(slept, (std::vector<unsigned>{7, 7}));
  codtest = nullptr;
}

// Here any elapsed time exceeds the limit of 0, yet nothing pauses, because there is one pass per
// run and one run per step.
TEST(Timing, CoolDownOnlyWhenRunsMayRepeat) {
  reset();
  tm_TX = 0;
  tm_repc = 1;
  tm_Repc = 1;
  std::string marks;
  for (int call = 0; call < 3; call++) marks += timedrun(5);
  EXPECT_EQ(marks, "C1\b\bC1\b\bC1\b\b");
  EXPECT_TRUE(slept.empty());
  codtest = nullptr;
}

// Speeds are the original size divided by microseconds, which gives MB/s: 1000000 / 500 is 2000.
// The percentage is coded over original size, so 7 of 3 is 233.3. A time of 0, or one as tiny as
// 1e-7, prints a speed of 0.00 instead of a huge number. Names are padded to 16 columns but never
// cut.
TEST(ResultLine, Format) {
  struct Case {
    uint64_t len;
    double tc, td;
    int err;
    int64_t total;
    const char *name, *file, *want;
  } cases[] = {
      {500000, 1000, 500, 0, 1000000, "memcpy", "f",
       "     1000000\t     500000\t 50.0\t 1000.00\t 2000.00\tmemcpy          \tf\n"},
      {1000004, 0, 0, 2, 1000000, "a name longer than 16", "",
       "     1000000\t    1000004\t100.0\t    0.00\t    0.00\ta name longer than 16\t\tERROR\n"},
      {7, 0.5, 1e-7, 0, 3, "x", "g", "           3\t          7\t233.3\t    6.00\t    0.00\tx               \tg\n"},
  };
  for (const Case &c : cases) {
    plugstat e = {};
    e.len = c.len;
    e.tc = c.tc;
    e.td = c.td;
    e.err = c.err;
    e.name = c.name;
    CaptureStdout();
    plugprt(&e, c.total, stdout, c.file);
    EXPECT_EQ(GetCapturedStdout(), c.want);
  }
}

// A backslash takes precedence over a slash: dir\x/y is cut after the backslash and gives x/y. A
// path ending in a slash gives an empty name.
TEST(ResultLine, BaseName) {
  struct Case {
    const char *path, *want;
  } cases[] = {{"a/b/c.txt", "c.txt"}, {"c.txt", "c.txt"}, {"dir\\x/y", "x/y"}, {"dir/", ""}};
  for (const Case &c : cases) EXPECT_STREQ(basename_of(c.path), c.want);
}

// plugfile with the fake codecs behind the dispatch, on one generated file.
struct filerun {
  std::string out;
  plugstat e;
  // What plugfile returned: the number of bytes benchmarked, which the size limit can make smaller
  // than the file.
  int64_t total;
};

static filerun benchfile(const tempdir &t, const std::vector<unsigned char> &data, int H,
                         std::vector<int> tids = {}, uint64_t limit = 1 << 30, int bsize = 1 << 30,
                         bool capture = true) {
  // The name is the same for every call, so a new file replaces the last one and result lines
  // always end in in.bin.
  std::string p = t.file("in.bin", data);
  cmp = H;
  filerun r;
  r.e = {};
  r.e.id = 5;
  r.e.name = "fake";
  r.e.blksize = bsize;
  codtest = &fakehook;
  // Capturing is switched off for the test that sends stdout to a file of its own.
  if (capture) CaptureStdout();
  r.total = plugfile(&r.e, p.c_str(), limit, tids.data(), (int)tids.size());
  if (capture) r.out = GetCapturedStdout();
  codtest = nullptr;
  return r;
}

// An id of -1 counts the calls of all codecs in the given direction.
static int count(char dir, int id = -1) {
  int n = 0;
  for (auto &c : fake.calls) n += c.dir == dir && (id == -1 || c.id == id);
  return n;
}

// Level 0 skips decoding. Levels 1 and -1 decode for the timing but let the damaged byte pass.
// Level 2 compares, reports the first difference, sets err to 2 and carries on. The costs of 10
// and 6 become 11 and 7 with the clock reading, so the speeds are 1000 / 11 = 90.91 and 1000 / 7 =
// 142.86.
TEST(Verify, Levels) {
  tempdir t;
  auto data = pattern(1000, 9);
  struct Case {
    int H;
    int corrupt;
    int decodes;
    const char *out;
    int err;
  } cases[] = {
      {0, 5, 0, "C1\b\b        1000\t       1002\t100.2\t   90.91\t    0.00\tfake            \tin.bin\n", 0},
      {1, 5, 1, "C1\b\bD1\b\b        1000\t       1002\t100.2\t   90.91\t  142.86\tfake            \tin.bin\n", 0},
      {-1, 5, 1, "C1\b\bD1\b\b        1000\t       1002\t100.2\t   90.91\t  142.86\tfake            \tin.bin\n", 0},
      {2, -1, 1, "C1\b\bD1\b\b        1000\t       1002\t100.2\t   90.91\t  142.86\tfake            \tin.bin\n", 0},
      {2, 5, 1,
       "C1\b\bD1\b\bERROR at 5:xx, yy\n        1000\t       1002\t100.2\t   90.91\t  142.86\tfake            "
       "\tin.bin\tERROR\n",
       2},
  };
  for (const Case &c : cases) {
    reset();
    tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
    // This is the offset of the byte the fake decoder inverts; -1 leaves the output intact.
    fake.corrupt = c.corrupt;
    fake.ccost[5] = 10;
    fake.dcost[5] = 6;
    filerun r = benchfile(t, data, c.H);
    char msg[64];
    snprintf(msg, sizeof msg, "ERROR at 5:%x, %x", data[5], (unsigned char)~data[5]);
    std::string want = c.out;
    // The differing bytes depend on the generated data, so the expected text has a 17-character
    // placeholder that is swapped for the real message.
    size_t at = want.find("ERROR at 5:xx, yy");
    if (at != std::string::npos) want.replace(at, 17, msg);
    EXPECT_EQ(r.out, want) << "H " << c.H;
    EXPECT_EQ(count('d'), c.decodes) << "H " << c.H;
    EXPECT_EQ(r.e.err, c.err) << "H " << c.H;
    EXPECT_EQ(r.total, 1000);
    EXPECT_EQ(r.e.td, c.decodes ? 7 : 0);
  }
}

TEST(VerifyDeath, MismatchEndsTheRun) {
  tempdir t;
  auto data = pattern(100, 9);
  // EXPECT_EXIT matches only stderr, and the message goes to stdout in a child process, so the
  // child writes it to a file that the parent reads afterwards.
  std::string log = t.path("stdout");
  for (int H : {3, 4}) {
    reset();
    tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
    fake.corrupt = 0;
    EXPECT_EXIT(
        {
          freopen(log.c_str(), "w", stdout);
          benchfile(t, data, H, {}, 1 << 30, 1 << 30, false);
        },
        testing::ExitedWithCode(1), "");
    char msg[64];
    snprintf(msg, sizeof msg, "ERROR at 0:%x, %x\n", data[0], (unsigned char)~data[0]);
    std::string out = slurp(log);
    ASSERT_GE(out.size(), strlen(msg));
    // Progress marks come before the message, so just the end is compared. That also shows that no
    // result line follows it.
    EXPECT_EQ(out.substr(out.size() - strlen(msg)), msg);
  }
}

TEST(Verify, DecoderThatWritesNothingFailsAtZero) {
  tempdir t;
  reset();
  tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
  static const codhook silent = {fakecomp, [](unsigned char *, int, unsigned char *, int, int) { return 0; }};
  std::string p = t.file("in.bin", bytes("hello"));
  plugstat e = {};
  e.id = 5, e.name = "silent", e.blksize = 1 << 30;
  cmp = 2;
  codtest = &silent;
  CaptureStdout();
  plugfile(&e, p.c_str(), 1 << 30, nullptr, 0);
  std::string out = GetCapturedStdout();
  codtest = nullptr;
  // The letter h is 68 in hex and 97 is its complement. The output thus differs from the file even
  // where the decoder never touched it, and old buffer contents cannot pass for a correct result.
  EXPECT_NE(out.find("ERROR at 0:68, 97\n"), std::string::npos) << out;
  EXPECT_EQ(e.err, 2);
}

TEST(Failure, FailedCallIsMarkedAndNotDecoded) {
  tempdir t;
  reset();
  tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
  fake.failid = 5;
  filerun r = benchfile(t, pattern(700, 1), 3);
  // A failed codec is listed at the original size, 100.0 percent, with both speeds at zero. Level
  // 3 would end the program on a mismatch, but as nothing is decoded the run goes on, and err is 1
  // where a mismatch gives 2.
  EXPECT_EQ(r.out, "C1\b\b         700\t        700\t100.0\t    0.00\t    0.00\tfake            \tin.bin\tERROR\n");
  EXPECT_EQ(count('d'), 0);
  EXPECT_EQ(r.e.err, 1);
  EXPECT_EQ(r.e.len, 700u);
  EXPECT_EQ(r.e.tc, 0);
}

TEST(Files, EmptyLimitAndOpenErrors) {
  tempdir t;
  reset();
  tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
  // An empty file yields no result line and no codec call.
  filerun empty = benchfile(t, {}, 3);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.total, 0);
  EXPECT_EQ(count('c'), 0);

  filerun limited = benchfile(t, pattern(5000, 2), 3, {}, 3000);
  EXPECT_EQ(limited.total, 3000);
  // The 3002 bytes are the 3000 read and one two-byte length field.
  EXPECT_EQ(nospeed(lines(limited.out).at(0)), "        3000|       3002|100.1|fake            |in.bin");

  EXPECT_EXIT(benchfile(t, {}, 3, {}, 1 << 30); plugfile(&empty.e, t.path("nosuch").c_str(), 1, nullptr, 0),
              testing::ExitedWithCode(255),
              "nosuch: No such file or directory\nravelmark/engine.cpp:plugfile:[0-9]+:open error '.*nosuch'");
  EXPECT_EXIT(plugfile(&empty.e, t.dir.c_str(), 1, nullptr, 0), testing::ExitedWithCode(255),
              "Is a directory\nravelmark/engine.cpp:plugfile:[0-9]+:open error");
}

TEST(Files, VerboseNamesTheFile) {
  tempdir t;
  reset();
  tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
  verbose = 1;
  filerun r = benchfile(t, pattern(10, 2), 3);
  // The quoted name with its newline is 9 characters and comes before the progress marks.
  EXPECT_EQ(r.out.substr(0, 9), "'in.bin'\n");
}

TEST(Transforms, ChainAndInverseChain) {
  tempdir t;
  auto data = pattern(1000, 5);
  reset();
  tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
  // Each stage takes the framed output of the one before, so every stage adds 2 bytes. Decoding
  // runs the codec first and then the inverses in reverse order, each told the exact size it must
  // restore.
  filerun r = benchfile(t, data, 3, {7, 8});
  // 1000 -> 1002 (transform 7) -> 1004 (transform 8) -> 1006 (the codec).
  EXPECT_EQ(r.e.len, 1006u);
  std::vector<std::string> seq;
  for (auto &c : fake.calls)
    seq.push_back(std::string(1, c.dir) + std::to_string(c.id) + ":" + std::to_string(c.inlen) + "/" +
                  std::to_string(c.room));
  // The room offered when compressing is not fixed by this test, so it is copied from the recorded
  // calls and only the decoding sizes are really compared.
  std::vector<std::string> want = {"c7:1000/" + std::to_string(fake.calls[0].room),
                                   "c8:1002/" + std::to_string(fake.calls[1].room),
                                   "c5:1004/" + std::to_string(fake.calls[2].room),
                                   "d5:1004/1004",
                                   "d8:1002/1002",
                                   "d7:1000/1000"};
  EXPECT_EQ(seq, want);
  EXPECT_EQ(fake.lastout[7], data);  // the last inverse restores the file
}

// With -U the transform's times are added to the codec's: 10 + 1 and 20 + 1 make 11 + 21. A failed
// transform drops out of the chain, so the codec sees the plain file, the length falls from 1004
// to 1002, no time is added and the result is not marked as an error.
TEST(Transforms, FailedTransformIsSkippedAndTimesAdd) {
  tempdir t;
  auto data = pattern(1000, 5);
  struct Case {
    int fail, U;
    uint64_t len;
    double tc, td;
  } cases[] = {
      {-2, 0, 1004, 11, 6},
      {-2, 1, 1004, 11 + 21, 6 + 8},
      {7, 0, 1002, 11, 6},
      {7, 1, 1002, 11, 6},
  };
  for (const Case &c : cases) {
    reset();
    tm_repc = tm_Repc = tm_repd = tm_Repd = 1;
    tincx = c.U;
    fake.failid = c.fail;
    fake.ccost = {{5, 10}, {7, 20}};
    fake.dcost = {{5, 5}, {7, 7}};
    filerun r = benchfile(t, data, 3, {7});
    EXPECT_EQ(r.e.len, c.len) << c.fail << c.U;
    EXPECT_EQ(r.e.tc, c.tc) << c.fail << c.U;
    EXPECT_EQ(r.e.td, c.td) << c.fail << c.U;
    EXPECT_EQ(r.e.err, 0);
  }
}

TEST(Chunks, CoolDownAfterCompressionWithSeveralRuns) {
  tempdir t;
  reset();
  tm_repc = 1;
  tm_Repc = 2;
  tm_repd = tm_Repd = 1;
  tm_tx = 0;
  // With a limit of 0 any elapsed time stops further runs, so C2 never appears although two runs
  // are allowed. Two allowed runs are still what permits the pause after compression; decoding
  // allows one and has none.
  tm_TX = 0;
  tm_slp = 3;
  tm_0 = 1;  // the cool-down clock already runs
  filerun r = benchfile(t, pattern(10, 1), 3);
  // Only the check after the chunk's compression pauses: the runs make one pass each.
  EXPECT_EQ(r.out.substr(0, 10), "C1\b\bS\bD1\b\b");
  EXPECT_EQ(slept, (std::vector<unsigned>{3}));
}
