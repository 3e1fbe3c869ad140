/*
 * Checks bebuild by packing generated files and reading the result back. A record is a 4-byte
 * little-endian length followed by that many bytes from the start of an input; inputs of 32768
 * bytes or less add none, and the output stops at CAP. Mapped, records and expectrecords turn an
 * output file into such records and compare them with the inputs. Failures end the process, so
 * they are tested as death tests, where a child process runs bebuild and the parent then inspects
 * the folder it left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bebench.h"
#include "bebench_tmpdir.h"

extern int verbose;

namespace {

const int64_t CAP = 100000000;

// A read-only view of a whole file.
struct Mapped {
  const unsigned char *p = nullptr;
  size_t n = 0;
  // An empty file keeps p null, since mmap refuses a length of 0. The mapping outlives the
  // descriptor, which can be closed at once. Do not copy a Mapped: both copies would unmap the
  // same view.
  explicit Mapped(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return;
    n = (size_t)st.st_size;
    if (n) {
      void *m = mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);
      p = m == MAP_FAILED ? nullptr : (const unsigned char *)m;
    }
    close(fd);
  }
  ~Mapped() {
    if (p) munmap((void *)p, n);
  }
};

struct Record {
  uint32_t len;
  size_t at;  // offset of the record's bytes in the output
};

// The records of a multiple-blocks file; false when it does not parse exactly.
bool records(const Mapped &m, std::vector<Record> *out) {
  // An empty file parses as no records. One to three bytes after the last record end the loop with
  // at short of m.n, so they count as a parse failure.
  size_t at = 0;
  while (at + 4 <= m.n) {
    uint32_t len = m.p[at] | (uint32_t)m.p[at + 1] << 8 | (uint32_t)m.p[at + 2] << 16 | (uint32_t)m.p[at + 3] << 24;
    at += 4;
    if (at + len > m.n) return false;
    out->push_back({len, at});
    at += len;
  }
  return at == m.n;
}

// Checks that out holds exactly the records want, each the start of inputs[from[i]].
void expectrecords(const std::string &out, const std::vector<std::string> &inputs, const std::vector<uint32_t> &want,
                   const std::vector<int> &from, int64_t outsize) {
  // from[i] names the input behind record i, because skipped inputs leave no record and the two
  // indexes drift apart. Just the first got[i].len bytes are compared, which lets a record cut at
  // the cap match its longer input. A failed ASSERT leaves this helper alone; the calling test
  // goes on.
  Mapped m(out);
  ASSERT_EQ((int64_t)m.n, outsize);
  std::vector<Record> got;
  ASSERT_TRUE(records(m, &got));
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_EQ(got[i].len, want[i]) << "record " << i;
    Mapped in(inputs[from[i]]);
    ASSERT_GE(in.n, got[i].len);
    EXPECT_EQ(memcmp(m.p + got[i].at, in.p, got[i].len), 0) << "record " << i;
  }
}

// The pointers reach into the strings of v, so v must outlive the result, and changing v means
// building it again.
std::vector<char *> argv(std::vector<std::string> &v) {
  std::vector<char *> a;
  for (std::string &s : v) a.push_back(&s[0]);
  a.push_back(nullptr);
  return a;
}

// The sizes follow from 4 header bytes a record. In "second record cut" the first record takes
// 60000004 bytes and leaves 39999996, so after its header the second has 39999992. In "room for a
// short tail" 12 bytes are left and 8 are data: the threshold applies to the input, not to the cut
// record. With 4 or 2 bytes left no data would fit, so no header is written either and the file
// ends short of CAP.
TEST(BebenchBuild, RecordRules) {
  struct Case {
    const char *name;
    std::vector<int64_t> sizes;
    std::vector<uint32_t> want;
    std::vector<int> from;
    int64_t outsize;
  } cases[] = {
      {"at the threshold", {32768}, {}, {}, 0},
      {"one past the threshold", {32769}, {32769}, {0}, 32773},
      {"short inputs add nothing", {0, 100, 32768, 32769, 40000}, {32769, 40000}, {3, 4}, 32773 + 40004},
      {"input larger than the work buffer", {104857601}, {99999996}, {0}, CAP},
      {"record that fills the cap exactly", {99999996}, {99999996}, {0}, CAP},
      {"record one byte over the cap", {99999997}, {99999996}, {0}, CAP},
      {"second record cut", {60000000, 50000000}, {60000000, 39999992}, {0, 1}, CAP},
      {"room for a short tail", {50000000, 49999980, 40000}, {50000000, 49999980, 8}, {0, 1, 2}, CAP},
      {"no room left", {50000000, 49999988, 40000}, {50000000, 49999988}, {0, 1}, CAP - 4},
      {"less than no room", {50000000, 49999990, 40000}, {50000000, 49999990}, {0, 1}, CAP - 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The walk has to give the same records for plain file operands as the direct path does.
    for (int recursive = 0; recursive < 2; recursive++) {
      TempDir t;
      std::vector<std::string> in;
      for (size_t i = 0; i < c.sizes.size(); i++) {
        in.push_back(t / ("in" + std::to_string(i)));
        ASSERT_TRUE(makefile(in.back(), c.sizes[i], 100 + i));
      }
      std::vector<std::string> ops = in;
      std::vector<char *> a = argv(ops);
      std::string out = t / "out";
      // The walk echoes the paths it takes; capturing keeps them out of the test log.
      testing::internal::CaptureStdout();
      bebuild(a.data(), (int)in.size(), recursive, out.c_str());
      testing::internal::GetCapturedStdout();
      expectrecords(out, in, c.want, c.from, c.outsize);
    }
  }
}

// Once the file is full nothing more is opened: a missing operand after
// the cap is never reached, and the walk echoes no further path.
TEST(BebenchBuild, StopsReadingAtTheCap) {
  TempDir t;
  std::string big = t / "big", small = t / "small";
  ASSERT_TRUE(makefile(big, 104857601, 1));
  ASSERT_TRUE(makefile(small, 40000, 2));
  // Opening the missing file would be fatal, so coming back from bebuild already shows that it was
  // not tried.
  std::vector<std::string> ops = {big, t / "missing"};
  std::vector<char *> a = argv(ops);
  bebuild(a.data(), 2, 0, (t / "out").c_str());
  EXPECT_EQ(Mapped(t / "out").n, (size_t)CAP);

  ops = {big, small};
  // Assigning to ops may free the old strings, so the pointers are taken anew.
  a = argv(ops);
  testing::internal::CaptureStdout();
  bebuild(a.data(), 2, 1, (t / "out").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "'" + big + "'\n");
  EXPECT_EQ(Mapped(t / "out").n, (size_t)CAP);
}

TEST(BebenchBuild, OperandsWithoutWalk) {
  TempDir t;
  std::string gz = t / "kept.gz";
  ASSERT_TRUE(makefile(gz, 40000, 1));
  std::string out = t / "out";
  // A leading '-' marks no file; names are not filtered without the walk.
  std::vector<std::string> ops = {gz, "-", "-x", gz};
  std::vector<char *> a = argv(ops);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // "-" and "-x" do not exist as files, yet they cause neither an error nor a record. The same
  // file given twice is packed twice.
  bebuild(a.data(), 4, 0, out.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  expectrecords(out, {gz}, {40000, 40000}, {0, 0}, 2 * 40004);
}

// The names in a folder, without "." and "..".
std::vector<std::string> listing(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  while (struct dirent *e = d ? readdir(d) : nullptr)
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
  if (d) closedir(d);
  // readdir promises no order, so the names are sorted to compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string slurp(const std::string &path) {
  Mapped m(path);
  return m.p ? std::string((const char *)m.p, m.n) : std::string();
}

// Writing through the link must replace the file it points to while the link stays a link and the
// file keeps its mode. The listing at the end shows that no temporary file remains.
TEST(BebenchBuild, ReplacesAnOldOutputAndKeepsALinkToIt) {
  TempDir t;
  std::string f = t / "f", out = t / "out", link = t / "link";
  ASSERT_TRUE(makefile(f, 40000, 1));
  ASSERT_TRUE(makefile(out, 100, 2));
  ASSERT_EQ(chmod(out.c_str(), 0640), 0);
  ASSERT_EQ(symlink("out", link.c_str()), 0);
  std::vector<std::string> ops = {f};
  std::vector<char *> a = argv(ops);
  bebuild(a.data(), 1, 0, link.c_str());
  expectrecords(out, {f}, {40000}, {0}, 40004);
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(listing(t.path), (std::vector<std::string>{"f", "link", "out"}));
}

TEST(BebenchBuild, WalkTakesRegularFilesOnly) {
  TempDir t;
  std::string root = t / "tree";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0700), 0);
  // The near misses matter: "f.tgz", "g.zipx" and a bare "zip" are packed, while the endings .gz,
  // .zip and .7z are left out in upper, lower or mixed case.
  const char *taken[] = {"plain.txt", "f.tgz", "g.zipx", "sub/deep.bin", "zip"};
  const char *skipped[] = {"a.gz", "b.GZ", "c.Zip", "d.7z", "e.ZIP", "h.7Z", "sub/x.gZ", "tiny"};
  uint64_t id = 1;
  for (const char *n : taken) ASSERT_TRUE(makefile(root + "/" + n, 40000, id++));
  for (const char *n : skipped) ASSERT_TRUE(makefile(root + "/" + n, strcmp(n, "tiny") ? 40000 : 10, id++));
  // A link to a regular file is followed and packed under its own path; a broken link and a pipe
  // are passed over without an error.
  ASSERT_EQ(symlink("plain.txt", (root + "/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (root + "/broken").c_str()), 0);
  ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);  // opening it would block
  std::string out = root + "/sub/out.mb";  // inside the tree being walked

  std::vector<std::string> ops = {root};
  std::vector<char *> a = argv(ops);
  testing::internal::CaptureStdout();
  bebuild(a.data(), 1, 1, out.c_str());
  std::string echo = testing::internal::GetCapturedStdout();

  std::vector<std::string> echoed, want;
  for (size_t at = 0; at < echo.size();) {
    size_t nl = echo.find('\n', at);
    ASSERT_NE(nl, std::string::npos);
    ASSERT_EQ(echo[at], '\'');
    ASSERT_EQ(echo[nl - 1], '\'');
    // For "'ab'\n" the newline is at 4, so the substring starts at 1 and has length 4 - 0 - 2 = 2.
    echoed.push_back(echo.substr(at + 1, nl - at - 2));
    at = nl + 1;
  }
  for (const char *n : taken) want.push_back(root + "/" + n);
  want.push_back(root + "/link");
  want.push_back(root + "/tiny");  // echoed, but too short for a record
  // The folder order is not fixed, so the set of paths is compared sorted, while the records below
  // are checked in the order of the echo.
  std::vector<std::string> sorted = echoed;
  std::sort(sorted.begin(), sorted.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sorted, want);

  std::vector<uint32_t> lens;
  std::vector<int> from;
  std::vector<std::string> packed;
  for (const std::string &p : echoed)
    if (p != root + "/tiny") {
      packed.push_back(p);
      lens.push_back(40000);
      from.push_back((int)packed.size() - 1);
    }
  // Six records: the five taken files and the link, which repeats plain.txt.
  expectrecords(out, packed, lens, from, 6 * 40004);
}

// The first operand is a name of 4096 characters, too long for a Linux path with its end byte. The
// walk then packs nothing, not even the usable second operand, and neither that nor an empty
// operand list is fatal.
TEST(BebenchBuild, WalkNeedsAUsableFirstOperand) {
  TempDir t;
  std::string f = t / "f";
  ASSERT_TRUE(makefile(f, 40000, 1));
  std::vector<std::string> ops = {std::string(4096, 'x'), f};
  std::vector<char *> a = argv(ops);
  bebuild(a.data(), 2, 1, (t / "out").c_str());
  EXPECT_EQ(Mapped(t / "out").n, 0u);
  bebuild(a.data(), 0, 1, (t / "out").c_str());
  EXPECT_EQ(Mapped(t / "out").n, 0u);
}

// filenum counts records, not operands, and the average includes the headers: (32773 + 40004) / 2
// = 36388, rounded down. With no record the average is 0.
TEST(BebenchBuild, VerboseSummary) {
  TempDir t;
  struct Case {
    std::vector<int64_t> sizes;
    const char *want;
  } cases[] = {
      {{}, "filenum=0 avglen=0\n"},
      {{100}, "filenum=0 avglen=0\n"},
      {{32769, 40000}, "filenum=2 avglen=36388\n"},
  };
  verbose = 1;
  for (const Case &c : cases) {
    std::vector<std::string> ops;
    for (size_t i = 0; i < c.sizes.size(); i++) {
      ops.push_back(t / ("v" + std::to_string(i)));
      ASSERT_TRUE(makefile(ops.back(), c.sizes[i], i));
    }
    std::vector<char *> a = argv(ops);
    testing::internal::CaptureStdout();
    bebuild(a.data(), (int)ops.size(), 0, (t / "out").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.want);
  }
  // verbose is a global that other tests in this process share, so it goes back to 0.
  verbose = 0;
}

using BebenchBuildDeathTest = testing::Test;

// The operand is the same missing path as the output, so getting the creat message and not the
// open one shows that the output is created before operands are opened.
TEST(BebenchBuildDeathTest, CreateFailure) {
  TempDir t;
  std::string out = t / "missing/out";
  std::vector<std::string> ops = {out};
  std::vector<char *> a = argv(ops);
  EXPECT_EXIT(bebuild(a.data(), 1, 0, out.c_str()), testing::ExitedWithCode(255),
              out + ": No such file or directory\nravelmark/bebench.cpp:bebuild:[0-9]+:creat error '" + out + "'$");
}

TEST(BebenchBuildDeathTest, OpenFailureLeavesNoOutput) {
  TempDir t;
  std::string f = t / "f", out = t / "out", missing = t / "missing";
  ASSERT_TRUE(makefile(f, 40000, 1));
  // f comes first, so the failure strikes after an input has been accepted.
  std::vector<std::string> ops = {f, missing};
  std::vector<char *> a = argv(ops);
  EXPECT_EXIT(bebuild(a.data(), 2, 0, out.c_str()), testing::ExitedWithCode(255),
              missing + ": No such file or directory\n.*:[0-9]+:open error '" + missing + "'$");
  EXPECT_NE(access(out.c_str(), F_OK), 0);
}

// Every failure before the rename leaves the old output as it was and no
// temporary file beside it.
TEST(BebenchBuildDeathTest, FailuresLeaveTheOldOutput) {
  TempDir t;
  std::string f = t / "f", out = t / "out", hard = t / "hard";
  ASSERT_TRUE(makefile(f, 40000, 1));
  ASSERT_TRUE(makefile(out, 50000, 2));
  // The hard link has another name but the same inode, so a comparison of names alone would not
  // recognise it as the output.
  ASSERT_EQ(link(out.c_str(), hard.c_str()), 0);
  ASSERT_EQ(mkdir((t / "dir").c_str(), 0700), 0);
  std::string old = slurp(out);
  struct Case {
    const char *name;
    std::vector<std::string> ops;
    int recursive;
    std::string err;
  } cases[] = {
      {"output is an operand", {f, out}, 0, ".*:[0-9]+:output '" + out + "' is the input '" + out + "'\n$"},
      {"output is a hard link of an operand", {hard}, 0, ".*:output '" + out + "' is the input '" + hard + "'\n$"},
      {"output is an operand of the walk", {out}, 1, ".*:output '" + out + "' is the input '" + out + "'\n$"},
      {"missing operand", {f, t / "missing"}, 0, ".*:open error '" + t / "missing" + "'$"},
      {"folder without the walk", {f, t / "dir"}, 0, t / "dir" + ": Is a directory\n.*:read error '" + t / "dir" + "'$"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ops = c.ops;
    std::vector<char *> a = argv(ops);
    EXPECT_EXIT(bebuild(a.data(), (int)ops.size(), c.recursive, out.c_str()), testing::ExitedWithCode(255), c.err);
    EXPECT_TRUE(slurp(out) == old);
    // A temporary file left behind would show up here as a fifth name.
    EXPECT_EQ(listing(t.path), (std::vector<std::string>{"dir", "f", "hard", "out"}));
  }
}

// Builds with files limited to limit bytes, so a write fails part-way.
void buildlimited(char **ops, const char *out, rlim_t limit) {
  // Run this in a death test's child: an ordinary process cannot raise a lowered hard limit again.
  // SIGXFSZ would kill the process by default; ignored, it lets the write fail with "File too
  // large", which bebuild can report.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit rl;
  rl.rlim_cur = rl.rlim_max = limit;
  setrlimit(RLIMIT_FSIZE, &rl);
  bebuild(ops, 1, 0, out);
}

TEST(BebenchBuildDeathTest, WriteFailureIsFatalAndLeavesNoOutput) {
  TempDir t;
  std::string f = t / "f", out = t / "out";
  // Three MiB against a limit of one, so the limit is hit before the input is written out.
  ASSERT_TRUE(makefile(f, 3 << 20, 1));
  std::vector<std::string> ops = {f};
  std::vector<char *> a = argv(ops);
  EXPECT_EXIT(buildlimited(a.data(), out.c_str(), 1 << 20), testing::ExitedWithCode(255),
              out + ": File too large\n.*:[0-9]+:write error '" + out + "'$");
  EXPECT_NE(access(out.c_str(), F_OK), 0);
}

TEST(BebenchBuildDeathTest, WriteFailureOnADevice) {
  // /dev/full fails writes with "No space left on device"; systems without it skip the test.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir t;
  std::string f = t / "f";
  ASSERT_TRUE(makefile(f, 40000, 1));
  std::vector<std::string> ops = {f};
  std::vector<char *> a = argv(ops);
  EXPECT_EXIT(bebuild(a.data(), 1, 0, "/dev/full"), testing::ExitedWithCode(255),
              "/dev/full: No space left on device\n.*:[0-9]+:write error '/dev/full'$");
  EXPECT_EQ(access("/dev/full", F_OK), 0);  // a device is never removed
}

}  // namespace
