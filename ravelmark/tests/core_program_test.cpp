// The program as a whole: the built binary on generated files, and its entry in-process
// on a fake clock with fake codecs for exact output.
#include <gtest/gtest.h>
#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>
#include <lz4.h>
#include <zstd.h>

#include "density.h"

#include "core_testutil.h"

using namespace coretest;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Checks the benchmark program from two sides. The Program tests start the built binary in a
// temporary folder and compare its exit status, output and error text. The Entry tests call the
// same entry in-process with a hook in place of the codecs, which makes speeds repeatable and lets
// whole outputs be compared byte for byte. Real runs have varying speeds, so their result lines
// first pass through helpers that drop those columns. The in-process tests share global fake
// state, which has to be reset before each case is set up.
static const char *USAGE_AFTER_BANNER[] = {
    " -eS      S = compressors sparated by '/' Parameter can be specified after ','",
    " -bNs     N = blocksize (default filesize,). max=1GB",
    " -BNs     N = max. benchmark filesize (default 1GB) ex. -B4G",
    " -vN      N = verbosity 1..3",
    " -tN      N = min. time in seconds per run.(default=2sec)",
    " -SN      Sleep 1 min. after 2 min. processing",
    " -iN/-jN  N = Minimum  de/compression iterations per run (default=auto). 0=1 iter. and 1 run",
    " -IN/-JN  N = Number of de/compression runs (default=5)",
    " -BNs     N = max. file size to read",
    "          s = modifier s:k,m,g=(1000,1 million,1 billion) s:K,M,G=(1024,1MB,1GB) ex. 64k or 64K",
    " -gN      N = 1 : print all plugins",
    " -gN      N = 2 : print all codecs",
    " -Rstr    str=Remark/Comment string",
    " -Moutput concatenate all input files to multiple blocks file output",
    " -m       process multiple blocks per file",
    " -H#      #=0 compress only, #=1 no compare, #=2 exit on error",
    " -Moutput concatenate input files into a multiple blocks 'output' file. see -m option",
    " -r       recurse directories",
    " -WN      block size for VexaHF",
    " -XN      block size for VexaANX",
    "ex. ./ravelmark enwik9 -efast/bzip2/lzma,9",
    "ex. ./ravelmark enwik9 -efast/bzip2/lzvexa,19 -i0",
    "ex. ./ravelmark eecoder -R\"entropy coder test\"",
};

// The help text, with the banner line given separately.
static void checkusage(const std::string &err, const std::string &diag) {
  // This has to stop the check on a mismatch: the next substr starts at diag.size() and would
  // throw if err were shorter than that.
  ASSERT_EQ(err.substr(0, diag.size()), diag);
  std::vector<std::string> l;
  std::stringstream s(err.substr(diag.size()));
  for (std::string x; std::getline(s, x);) l.push_back(x);
  // The three extra lines are the blank line, the banner and the usage line. A fatal check here
  // also keeps the indexing below within the vector.
  ASSERT_EQ(l.size(), 3 + sizeof USAGE_AFTER_BANNER / sizeof *USAGE_AFTER_BANNER);
  EXPECT_EQ(l[0], "");
  EXPECT_NE(l[1].find("Ravelmark"), std::string::npos);
  EXPECT_NE(l[1].find("v15.10"), std::string::npos);
  EXPECT_EQ(l[2], std::string("Usage: ") + RAVELMARK_BIN + " [options] [file]");
  for (size_t i = 0; i < sizeof USAGE_AFTER_BANNER / sizeof *USAGE_AFTER_BANNER; i++)
    EXPECT_EQ(l[3 + i], USAGE_AFTER_BANNER[i]);
  // getline drops the line ends, so a last line without its newline would pass the comparisons
  // above. Only this check notices it.
  EXPECT_EQ(err.back(), '\n');
}

// Each way of reaching the help must print the same text on the error stream and nothing on
// standard output. What differs is the exit status and an optional option-parser message in front.
// The status does not follow from that message: -h prints "invalid option" and still ends with 0,
// while -q prints the same kind of message and ends with 1. The "f", "-L1" case shows that options
// are still read after a file name.
TEST(Program, Usage) {
  tempdir t;
  std::string bin = RAVELMARK_BIN;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string diag;
  } cases[] = {
      {{"-x"}, 0, ""},
      {{"--help"}, 0, ""},
      {{"-L", "1"}, 0, ""},
      {{"f", "-L1"}, 0, ""},
      {{"-h"}, 0, bin + ": invalid option -- 'h'\n"},
      {{"-q", "f"}, 1, bin + ": invalid option -- 'q'\n"},
      {{"f", "-b"}, 1, bin + ": option requires an argument -- 'b'\n"},
      {{"--nosuch"}, 1, bin + ": unrecognized option '--nosuch'\n"},
  };
  for (const Case &c : cases) {
    result r = run(t, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    checkusage(r.err, c.diag);
  }
}

// With -g 1 the program prints the fixed group descriptions and then one plugin per line in table
// order. The positions are therefore indexes into the codec table: 17 is VexaHF both here and in
// the table tests. Adding or moving a row means changing both places.
TEST(Program, NameList) {
  tempdir t;
  result r = run(t, {"-g", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string head =
      "Compressor group:\n 'pareto' fastest\n'fast' lz4,lzvexa,zlib class\n'ecoder' entropy coders\n'optimal': "
      "optimal parsing (slow)\n\nEntropy Coder group:\n 'ecoder' entropy coders\n\nPlugins:\n";
  ASSERT_EQ(r.out.substr(0, head.size()), head);
  // The head check above is fatal because substr throws when the output is shorter than the head.
  auto names = lines(r.out.substr(head.size()));
  ASSERT_EQ(names.size(), 125u);
  EXPECT_EQ(names[0], "lzvexa 10");
  EXPECT_EQ(names[17], "VexaHF");
  EXPECT_EQ(names[111], "memcpy");
  EXPECT_EQ(names[124], "zlibh");
}

// The listing has one line per library, not per codec, placed where the library first appears in
// the table. VexaANX is at index 3 because LzVexa, bcm and VexaHF come before it, and the sixteen
// lzvexa rows give a single line. The two copy rows have no library text and add no line, which
// leaves 36.
TEST(Program, LibraryList) {
  tempdir t;
  result r = run(t, {"-g2"});
  EXPECT_EQ(r.status, 0);
  auto l = lines(r.out);
  ASSERT_EQ(l.size(), 36u);
  // The expected versions of these three libraries are built from the libraries themselves,
  // because the program prints those and not the version written in its table. Upgrading one of
  // them then needs no change here. The listing also puts the name before the version, while the
  // table text has the version first.
  char lz4v[64], zstdv[64], densv[80];
  snprintf(lz4v, sizeof lz4v, "Lz4\tv%d.%d.%d\thttps://github.com/lz4/lz4\tBSD License", LZ4_VERSION_MAJOR,
           LZ4_VERSION_MINOR, LZ4_VERSION_RELEASE);
  snprintf(zstdv, sizeof zstdv, "ZSTD\tv%d.%d.%d\thttps://github.com/facebook/zstd\tBSD License", ZSTD_VERSION_MAJOR,
           ZSTD_VERSION_MINOR, ZSTD_VERSION_RELEASE);
  snprintf(densv, sizeof densv, "Density\tv%d.%d.%d\tstand-in layer, see README\tBSD License",
           density_version_major(), density_version_minor(), density_version_revision());
  struct Case {
    size_t index;
    std::string line;
  } cases[] = {
      {0, "LzVexa\tv1.3\t\t"},
      {1, "bcm\tv1.0\tstand-in layer, see README\tPublic Domain"},
      {3, "VexaANX-Asymmetric Numeral Systems\tv1.2\t\t"},
      {8, "bsc\tv3.1.0\tstand-in layer, see README\tApache License"},
      {11, densv},
      {15, lz4v},
      {27, zstdv},
      {30, "Fast HF\tv2006\tstand-in layer, see README\tBSD like"},
      {31, "Fast AC\tv2006\tstand-in layer, see README\tBSD like"},
      {33, "Static rANS coder\tv15.08\tstand-in layer, see README\tPublic Domain"},
      {35, "Huffmann Coder zLib\tv1.2.8\tstand-in layer, see README\tBSD License"},
  };
  for (const Case &c : cases) EXPECT_EQ(l.at(c.index), c.line) << c.index;
}

// The expected errors are patterns, so the source line number in each message may change freely
// while the file, function and wording may not. The match covers the whole text, so it also pins
// that an open error ends without a newline, unlike the list errors. "-elz4" fails because the
// table only has names with a level, such as "lz4 1". "-g0" does not count as a request for a
// listing, so it ends in the same error as no arguments.
TEST(Program, FatalErrors) {
  tempdir t;
  t.file("f", pattern(100, 1));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "ravelmark/ravelmark.cpp:ravelmain:[0-9]+:file not specified. type ravelmark -h for help\n"},
      {{"-g0"}, "ravelmark/ravelmark.cpp:ravelmain:[0-9]+:file not specified. type ravelmark -h for help\n"},
      {{"-elz4", "f"}, "ravelmark/ravelmark.cpp:codlist:[0-9]+:library: 'lz4' not found\n"},
      {{"-M", "out", "-enosuch", "f"}, "ravelmark/ravelmark.cpp:codlist:[0-9]+:library: 'nosuch' not found\n"},
      {{"-ememcpy", "-Enosuch", "f"}, "ravelmark/ravelmark.cpp:translist:[0-9]+:transform: 'nosuch' not found\n"},
      {{"-ememcpy", "-i0", "-j0", "nosuch"},
       "nosuch: No such file or directory\nravelmark/engine.cpp:plugfile:[0-9]+:open error 'nosuch'"},
      {{"-ememcpy", "-i0", "-j0", "."}, ".: Is a directory\nravelmark/engine.cpp:plugfile:[0-9]+:open error '.'"},
      {{"-ememcpy", "-b0", "f"}, "ravelmark/ravelmark.cpp:blocksize:[0-9]+:option -b: block size must be at least 1\n"},
  };
  for (const Case &c : cases) {
    result r = run(t, c.args);
    // An exit code keeps only its low eight bits, so -1 is seen as 255 by the parent.
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(testing::internal::RE::FullMatch(r.err, testing::internal::RE(c.err))) << r.err;
  }
}

// With -M the run ends after writing the output file: the codec given by -e is accepted, yet no
// result line appears.
TEST(Program, BuildsMultipleBlocksFileWithoutBenchmarking) {
  tempdir t;
  t.file("f", pattern(100, 1));
  result r = run(t, {"-M", "out", "-ememcpy", "f"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

// Directory iteration has no defined order, so the names are sorted to make the result comparable
// with a literal list. Only the names directly in the folder are returned.
static std::vector<std::string> listing(const tempdir &t, const std::string &sub = "") {
  std::vector<std::string> v;
  for (auto &e : std::filesystem::directory_iterator(t.dir / sub)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// A build that fails must leave the folder exactly as it was. The cases fail at different points:
// before writing, when the output is also an input, and later, when an operand after a readable
// one cannot be opened or read. The "./a.bin" case shows that the same file is recognised under
// another spelling of its path.
TEST(Program, FailedBuildsKeepInputsAndTheOldOutput) {
  tempdir t;
  auto a = pattern(50000, 1), old = pattern(1000, 2);
  struct Case {
    const char *name;
    std::vector<std::string> args;
    const char *err;
  } cases[] = {
      {"output is its own input", {"-M", "a.bin", "a.bin"}, ".*output 'a.bin' is the input 'a.bin'\n"},
      {"output is its own input by another name", {"-M", "a.bin", "-r", "./a.bin"}, ".*is the input './a.bin'\n"},
      {"missing operand", {"-M", "out.mb", "a.bin", "missing"}, ".*:open error 'missing'"},
      {"folder without -r", {"-M", "out.mb", "a.bin", "."}, ".: Is a directory\n.*:read error '.'"},
  };
  for (const Case &c : cases) {
    // Both files are written again for every case, so damage done by one case cannot hide or cause
    // a failure in the next.
    t.file("a.bin", a);
    t.file("out.mb", old);
    result r = run(t, c.args);
    EXPECT_EQ(r.status, 255) << c.name;
    EXPECT_TRUE(testing::internal::RE::FullMatch(r.err, testing::internal::RE(c.err))) << c.name << ": " << r.err;
    // Comparing inside EXPECT_TRUE keeps gtest from printing 50000 bytes of binary data when the
    // contents differ.
    EXPECT_TRUE(slurp(t.path("a.bin")) == std::string(a.begin(), a.end())) << c.name;
    EXPECT_TRUE(slurp(t.path("out.mb")) == std::string(old.begin(), old.end())) << c.name;
    // The exact listing also catches a partly written or temporary file left behind by the failed
    // build.
    EXPECT_EQ(listing(t), (std::vector<std::string>{"a.bin", "out.mb"})) << c.name;
  }
}

// Runs script under sh with a fresh tmpfs of 64 KiB at mnt, in a mount
// namespace of its own so that the mount goes away with it; false when
// this machine does not allow it.
static bool withsmallfs(const tempdir &t, const std::string &mnt, const std::string &script, int *status) {
  std::filesystem::create_directory(mnt);
  // Mounting needs root rights. An ordinary user gets them through -r, which maps the user to root
  // inside a new user namespace.
  std::string unshare = geteuid() == 0 ? "unshare -m" : "unshare -rm";
  std::string mount = "mount -t tmpfs -o size=64k tmpfs " + quote(mnt);
  std::string probe = "cd " + quote(t.dir.string()) + " && " + unshare + " sh -c " + quote(mount) + " 2>/dev/null";
  // The probe does the mount alone, so a refusal here means the machine does not allow it and not
  // that the script failed. Its mount disappears with its namespace, and the real run below mounts
  // a new, empty one. On this path status is left unset.
  if (std::system(probe.c_str()) != 0) return false;
  std::string cmd = "cd " + quote(t.dir.string()) + " && " + unshare + " sh -c " + quote(mount + " && " + script);
  int rc = std::system(cmd.c_str());
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return true;
}

// The 300000-byte input cannot fit into the 65536 bytes of the tmpfs, so the write fails midway.
// The script stores the exit code in rc before ls and cp run, since those would replace it. The
// log and the copies go to the ordinary folder, where there is room and where they outlive the
// mount.
TEST(Program, FullFilesystemKeepsTheOldOutput) {
  tempdir t;
  t.file("big", pattern(300000, 4));
  int status;
  // The old output and the listing are copied out before the mount goes away.
  std::string script = "printf old > mnt/out.mb && " + quote(RAVELMARK_BIN) +
                       " -M mnt/out.mb big >log 2>&1; rc=$?; ls -A mnt >listing; cp mnt/out.mb kept; exit $rc";
  if (!withsmallfs(t, t.path("mnt"), script, &status)) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  EXPECT_EQ(status, 255);
  EXPECT_NE(slurp(t.path("log")).find("mnt/out.mb: No space left on device\n"), std::string::npos)
      << slurp(t.path("log"));
  // ls -A also shows names beginning with a dot, so a hidden temporary file would fail this check.
  EXPECT_EQ(slurp(t.path("listing")), "out.mb\n");
  EXPECT_EQ(slurp(t.path("kept")), "old");
}

TEST(Program, MemcpyOnAMillionBytes) {
  tempdir t;
  t.file("big", pattern(1000000, 3));
  for (const char *row : {"-ememcpy", "-elibmemcpy"}) {
    result r = run(t, {row, "-i0", "-j0", "big"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 1u);
    // row + 2 skips the "-e", and the name is padded to 16 columns, so libmemcpy gets 7 spaces.
    // The output is 4 bytes longer than the input, where the 1000-byte files in the other tests
    // gain only 2. That is too little to show in the ratio, which stays at 100.0.
    EXPECT_EQ(nospeed(l[0]), std::string("     1000000|    1000004|100.0|") + (row + 2) + std::string(16 - strlen(row + 2), ' ') + "|big");
  }
}

// Result lines without speeds; the summary's lines sorted, as equal sizes may order either way.
static std::vector<std::string> shape(const std::string &out) {
  std::vector<std::string> v;
  for (auto &l : lines(out)) v.push_back(nospeed(l));
  auto s = std::find(v.begin(), v.end(), "Sorted");
  // s + 1 is the blank line after the heading, so sorting starts at s + 2. The test before it
  // covers output that ends with "Sorted", where s + 2 would lie beyond the end.
  if (s != v.end() && s + 1 < v.end()) std::sort(s + 2, v.end());
  return v;
}

// Pins when a summary is printed and what it adds up. One codec on one file gets none, and several
// codecs on one file get one unless -a is given. Several files get one even with -a, after a blank
// line per codec, and its rows hold totals without a file name: 1000 + 500 gives 1500, 1002 + 502
// gives 1504, and the ratio is 100.3. Empty files give no result line of their own.
TEST(Program, SummaryRules) {
  tempdir t;
  t.file("f", pattern(1000, 1));
  t.file("g", pattern(500, 2));
  t.file("h", pattern(2500, 3));
  // Two blocks, each with a four-byte little-endian length in front: 3 for "abc" and 2 for "de".
  // All 13 bytes count as input size under -m, and the expected 17 is 4 more, 2 for each block. In
  // the same way "-b 1k" cuts the 2500 bytes of h into 1000, 1000 and 500 and adds 6.
  t.file("m", {3, 0, 0, 0, 'a', 'b', 'c', 2, 0, 0, 0, 'd', 'e'});
  t.file("e", {});
  t.file("e2", {});
  const std::string M = "memcpy          ", L = "libmemcpy       ";
  const std::string f1 = "        1000|       1002|100.2|", g1 = "         500|        502|100.4|";
  const std::string s2 = "        1500|       1504|100.3|";
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> want;
  } cases[] = {
      {{"-ememcpy", "f"}, {f1 + M + "|f"}},
      {{"-ememcpy/libmemcpy", "f"}, {f1 + M + "|f", f1 + L + "|f", "Sorted", "", f1 + L + "|f", f1 + M + "|f"}},
      {{"-ememcpy/libmemcpy", "-a", "f"}, {f1 + M + "|f", f1 + L + "|f"}},
      {{"-ememcpy", "f", "g"}, {f1 + M + "|f", g1 + M + "|g", "", "Sorted", "", s2 + M + "|"}},
      {{"-ememcpy", "-a", "f", "g"}, {f1 + M + "|f", g1 + M + "|g", "", "Sorted", "", s2 + M + "|"}},
      {{"-ememcpy/libmemcpy", "f", "g"},
       {f1 + M + "|f", g1 + M + "|g", "", f1 + L + "|f", g1 + L + "|g", "", "Sorted", "", s2 + L + "|", s2 + M + "|"}},
      {{"-ememcpy", "f", "e"}, {f1 + M + "|f", "", "Sorted", "", "        1000|       1002|100.2|" + M + "|"}},
      {{"-ememcpy/libmemcpy", "e"}, {"Sorted"}},
      {{"-ememcpy", "e"}, {}},
      {{"-ememcpy", "e", "e2"}, {"", "Sorted"}},
      {{"-e/", "f"}, {}},
      {{"-e/", "f", "g"}, {"Sorted"}},
      {{"-ememcpy", "-Ememcpy", "f"}, {"        1000|       1004|100.4|" + M + "|f"}},
      {{"-ememcpy", "-b", "1k", "h"}, {"        2500|       2506|100.2|" + M + "|h"}},
      {{"-ememcpy", "-B1k", "h"}, {"        1000|       1002|100.2|" + M + "|h"}},
      {{"-ememcpy", "-m", "m"}, {"          13|         17|130.8|" + M + "|m"}},
      {{"-ememcpy", "-P", "f"}, {f1 + M + "|f"}},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = c.args;
    // One pass per step keeps the real runs short. Timing accuracy does not matter because the
    // speeds are dropped.
    args.insert(args.begin(), {"-i0", "-j0"});
    result r = run(t, args);
    std::string a;
    for (auto &s : c.args) a += s + " ";
    EXPECT_EQ(r.status, 0) << a;
    EXPECT_EQ(r.err, "") << a;
    EXPECT_EQ(shape(r.out), c.want) << a;
  }
}

TEST(Program, CompressOnlyShowsNoDecompressionSpeed) {
  tempdir t;
  t.file("f", pattern(1000, 1));
  result r = run(t, {"-ememcpy", "-i0", "-H0", "f"});
  auto l = lines(r.out);
  ASSERT_EQ(l.size(), 1u);
  // Field 4 is the decompression speed, after size, length, ratio and compression speed. It has to
  // read as zero, and the D1 progress mark must not appear at all.
  EXPECT_EQ(fields(l[0]).at(4), "    0.00");
  EXPECT_EQ(r.out.find("D1"), std::string::npos);
}

TEST(Program, RunsWithTheDefaultTimingSettingsShortened) {
  tempdir t;
  t.file("f", pattern(2000, 1));
  // Several runs of several passes each, no pauses: -t0 ends a run after its first pass.
  result r = run(t, {"-ememcpy", "-t0", "-I3", "-J2", "-S0", "f"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("C1\b\b"), std::string::npos);
  auto l = lines(r.out);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(nospeed(l[0]), "        2000|       2002|100.1|memcpy          |f");
}

// In-process runs: exact output on the fake clock.
// Runs the program in process over the fake codecs, one quick pass per step.
static int fakerun(std::vector<std::string> args, std::string *out) {
  // The hook is a global that replaces the codec calls. It is cleared again below so that later
  // tests reach the real codecs. Failure and cost settings are not reset here, so the caller does
  // that first.
  codtest = &fakehook;
  args.insert(args.begin(), {"-i0", "-j0"});
  CaptureStdout();
  int status = ravel(args);
  *out = GetCapturedStdout();
  codtest = nullptr;
  return status;
}

TEST(Entry, ExactOutputAndOrder) {
  tempdir t;
  std::string f = t.file("f", pattern(1000, 1)), g = t.file("g", pattern(500, 2));
  struct Case {
    std::vector<std::string> args;
    // Extra decoding time by codec id, on top of the one unit each pass takes. A cost of 50 makes
    // 1000 bytes take 51 units, shown as 19.61, and a cost of 10 gives 1000 / 11 = 90.91. At equal
    // size the faster decoder then leads the summary. For two files the times add up too: 1500
    // bytes in 2 units is 750.00.
    std::map<int, uint64_t> dcost;
    const char *want;
  } cases[] = {
      {{"-ememcpy/libmemcpy", f},
       {{301, 50}, {300, 10}},
       "C1\b\bD1\b\b        1000\t       1002\t100.2\t 1000.00\t   19.61\tmemcpy          \tf\n"
       "C1\b\bD1\b\b        1000\t       1002\t100.2\t 1000.00\t   90.91\tlibmemcpy       \tf\n"
       "Sorted\n\n"
       "        1000\t       1002\t100.2\t 1000.00\t   90.91\tlibmemcpy       \tf\n"
       "        1000\t       1002\t100.2\t 1000.00\t   19.61\tmemcpy          \tf\n"},
      {{"-ememcpy", f, g},
       {},
       "C1\b\bD1\b\b        1000\t       1002\t100.2\t 1000.00\t 1000.00\tmemcpy          \tf\n"
       "C1\b\bD1\b\b         500\t        502\t100.4\t  500.00\t  500.00\tmemcpy          \tg\n"
       "\nSorted\n\n"
       "        1500\t       1504\t100.3\t  750.00\t  750.00\tmemcpy          \t\n"},
      {{"-v1", "-ememcpy/libmemcpy", "-Ememcpy", f},
       {},
       "T='memcpy' 'f'\nC1\b\bC1\b\bD1\b\bD1\b\b        1000\t       1004\t100.4\t 1000.00\t 1000.00\tmemcpy          \tf\n"
       "'f'\nC1\b\bC1\b\bD1\b\bD1\b\b        1000\t       1004\t100.4\t 1000.00\t 1000.00\tlibmemcpy       \tf\n"
       "Sorted\n'f'\n\n"
       "        1000\t       1004\t100.4\t 1000.00\t 1000.00\tmemcpy          \tf\n"
       "        1000\t       1004\t100.4\t 1000.00\t 1000.00\tlibmemcpy       \tf\n"},
  };
  for (const Case &c : cases) {
    // Has to come before dcost is set, or costs and failures from an earlier case would carry
    // over.
    reset();
    fake.dcost = c.dcost;
    std::string out;
    int status = fakerun(c.args, &out);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, c.want);
  }
}

// A codec that fails or returns wrong data is marked with ERROR, the remaining work still runs,
// and the program ends with status 1. A failed compression gets no decoding pass and counts 1000
// bytes, not 1002, which puts it first in the summary. In the second case no table row has id -2,
// so no call fails and only the byte at offset 12 is wrong. File g has just 10 bytes, so its mark
// can only come from f.
TEST(Entry, MarkedCodecsEndWithStatusOne) {
  tempdir t;
  std::string f = t.file("f", pattern(1000, 1)), g = t.file("g", pattern(10, 2));
  struct Case {
    int failid, corrupt;
    std::vector<std::string> args;
    const char *want;
  } cases[] = {
      // A failed call: no times, its length counted, the mark on its lines and in the summary.
      {301, -1, {"-ememcpy/libmemcpy", f},
       "C1\b\b        1000\t       1000\t100.0\t    0.00\t    0.00\tmemcpy          \tf\tERROR\n"
       "C1\b\bD1\b\b        1000\t       1002\t100.2\t 1000.00\t 1000.00\tlibmemcpy       \tf\n"
       "Sorted\n\n"
       "        1000\t       1000\t100.0\t    0.00\t    0.00\tmemcpy          \tf\tERROR\n"
       "        1000\t       1002\t100.2\t 1000.00\t 1000.00\tlibmemcpy       \tf\n"},
      // A mismatch under -H 2 keeps the mark for the codec's later files.
      {-2, 12, {"-H2", "-ememcpy", f, g},
       "C1\b\bD1\b\bERROR at 12:xx, yy\n"
       "        1000\t       1002\t100.2\t 1000.00\t 1000.00\tmemcpy          \tf\tERROR\n"
       "C1\b\bD1\b\b          10\t         12\t120.0\t   10.00\t   10.00\tmemcpy          \tg\tERROR\n"
       "\nSorted\n\n"
       "        1010\t       1014\t100.4\t  505.00\t  505.00\tmemcpy          \t\tERROR\n"},
  };
  // The same size and seed as file f, so data[12] is the byte the mismatch message has to show as
  // expected.
  auto data = pattern(1000, 1);
  for (const Case &c : cases) {
    reset();
    fake.failid = c.failid;
    fake.corrupt = c.corrupt;
    std::string out;
    int status = fakerun(c.args, &out);
    std::string want = c.want;
    size_t at = want.find("xx, yy");
    if (at != std::string::npos) {
      char b[16];
      // The wrong byte is the complement of the right one. The cast is needed because ~ works on
      // int, and the upper bits would otherwise be printed as well.
      snprintf(b, sizeof b, "%x, %x", data[12], (unsigned char)~data[12]);
      want.replace(at, 6, b);
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, want);
  }
}
