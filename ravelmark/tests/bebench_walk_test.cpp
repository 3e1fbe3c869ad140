/*
 * Builds small trees in a TempDir and checks what the recur_ walk, the dirstack_ reader of one
 * directory and rm_rf make of them. Most tests run walk, which turns a list of operands into the
 * entries visited, in visiting order, and then compare the names that paths takes from them. The
 * system lists a directory in no fixed order, so names are sorted before comparing, and order is
 * checked only where the tree's shape settles it. Messages about skipped operands go to stderr,
 * which has to be captured before the walk starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bebench.h"
#include "bebench_tmpdir.h"

namespace {

// Both flags come from the stat that recur_next fills in. A link counts as what it points to, so a
// link to a file has reg set.
struct Entry {
  std::string path;
  bool dir, reg;
};

// The operands are taken by value because recur_open wants writable char pointers. These point
// into ops, which outlives the walk. If recur_open gives null the result is empty, so a caller
// sees a wrong count and not a crash.
std::vector<Entry> walk(std::vector<std::string> ops) {
  std::vector<char *> a;
  for (std::string &s : ops) a.push_back(&s[0]);
  a.push_back(nullptr);
  recur *r = recur_open(a.data());
  std::vector<Entry> got;
  if (!r) return got;
  char path[BE_PATHMAX];
  struct stat st;
  while (recur_next(r, path, &st) == 0) got.push_back({path, S_ISDIR(st.st_mode) != 0, S_ISREG(st.st_mode) != 0});
  EXPECT_EQ(recur_next(r, path, &st), -1);  // stays exhausted
  recur_close(r);
  return got;
}

std::vector<std::string> paths(const std::vector<Entry> &v) {
  std::vector<std::string> p;
  for (const Entry &e : v) p.push_back(e.path);
  return p;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Without O_TRUNC an existing file keeps its contents.
void touch(const std::string &p) { close(open(p.c_str(), O_CREAT | O_WRONLY, 0600)); }

TEST(BebenchWalk, DepthFirstWithDirectoriesBeforeTheirContents) {
  TempDir t;
  std::string r = t / "root";
  // The empty string makes the root itself, and it must come first since mkdir creates one level
  // at a time.
  for (const char *d : {"", "/a", "/a/b", "/c"}) ASSERT_EQ(mkdir((r + d).c_str(), 0700), 0);
  for (const char *f : {"/f1", "/a/f2", "/a/b/f3", "/c/f4"}) touch(r + f);
  touch(t / "single");

  // A trailing '/' on an operand is dropped from the paths below it.
  std::vector<Entry> got = walk({r + "/", t / "single"});
  std::vector<std::string> p = paths(got);
  // Nine is the root, the seven entries below it and the single file.
  ASSERT_EQ(p.size(), 9u);
  // The operand itself is reported as typed, slash included.
  EXPECT_EQ(p.front(), r + "/");
  EXPECT_FALSE(got.front().reg);
  EXPECT_EQ(p.back(), t / "single");
  EXPECT_TRUE(got.back().reg);
  std::vector<std::string> below(p.begin() + 1, p.end() - 1);
  std::vector<std::string> want;
  for (const char *s : {"/a", "/a/b", "/a/b/f3", "/a/f2", "/c", "/c/f4", "/f1"}) want.push_back(r + s);
  // The list in want is already in byte order (/a/b/f3 sorts before /a/f2), so only the walk's
  // names need sorting.
  EXPECT_EQ(sorted(below), want);
  // Each directory comes before its contents, and a subtree is finished
  // before its siblings: the entries of a directory are contiguous.
  std::map<std::string, size_t> at;
  for (size_t i = 0; i < below.size(); i++) at[below[i]] = i;
  EXPECT_LT(at[r + "/a"], at[r + "/a/b"]);
  EXPECT_LT(at[r + "/a/b"], at[r + "/a/b/f3"]);
  EXPECT_LT(at[r + "/c"], at[r + "/c/f4"]);
  EXPECT_EQ(at[r + "/c/f4"], at[r + "/c"] + 1);
  size_t a = at[r + "/a"];
  // The subtree of /a has three entries below it, which may come as b, b/f3, f2 or as f2, b, b/f3,
  // but always directly after /a.
  EXPECT_EQ(sorted({below[a + 1], below[a + 2], below[a + 3]}), sorted({r + "/a/b", r + "/a/b/f3", r + "/a/f2"}));
  for (const Entry &e : got) EXPECT_EQ(e.dir, e.path == r + "/" || e.path == r + "/a" || e.path == r + "/a/b" ||
                                                   e.path == r + "/c");
}

TEST(BebenchWalk, MissingOperandIsReportedAndSkipped) {
  TempDir t;
  touch(t / "x");
  testing::internal::CaptureStderr();
  // The same operand given twice is walked twice, and the missing one between them does not end
  // the walk.
  std::vector<Entry> got = walk({t / "x", t / "nope", t / "x"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), t / "nope" + ": No such file or directory\n");
  EXPECT_EQ(paths(got), (std::vector<std::string>{t / "x", t / "x"}));
}

TEST(BebenchWalk, LinksAreFollowedButLoopsAreNot) {
  TempDir t;
  // One link per tree, so that a walk that did follow loops would still
  // end (at the depth limit) and fail rather than run for ever.
  std::string up = t / "up", self = t / "self", side = t / "side";
  for (const std::string &r : {up, self, side}) {
    ASSERT_EQ(mkdir(r.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((r + "/a").c_str(), 0700), 0);
    touch(r + "/a/file");
  }
  // A link's target is resolved from the directory that holds the link, so ".." inside up/a is up.
  ASSERT_EQ(symlink("..", (up + "/a/up").c_str()), 0);  // back to the operand
  ASSERT_EQ(symlink(".", (self + "/self").c_str()), 0);  // the operand itself
  ASSERT_EQ(mkdir((side + "/b").c_str(), 0700), 0);
  ASSERT_EQ(symlink("../a", (side + "/b/side").c_str()), 0);  // not an ancestor: entered
  ASSERT_EQ(symlink("a/file", (side + "/tofile").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (side + "/broken").c_str()), 0);  // skipped silently

  testing::internal::CaptureStderr();
  std::vector<Entry> got = walk({up, self, side});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<std::string> want;
  // A looping link is still listed, here as /a/up, but nothing appears below it.
  for (const char *s : {"", "/a", "/a/file", "/a/up"}) want.push_back(up + s);
  for (const char *s : {"", "/a", "/a/file", "/self"}) want.push_back(self + s);
  for (const char *s : {"", "/a", "/a/file", "/b", "/b/side", "/b/side/file", "/tofile"}) want.push_back(side + s);
  EXPECT_EQ(sorted(paths(got)), sorted(want));
  for (const Entry &e : got) {
    if (e.path == side + "/tofile") EXPECT_TRUE(e.reg);
    if (e.path == up + "/a/up" || e.path == self + "/self") EXPECT_TRUE(e.dir);
  }
}

TEST(BebenchWalk, DepthLimit) {
  TempDir t;
  std::string r = t / "root";
  ASSERT_EQ(mkdir(r.c_str(), 0700), 0);
  int fd = open(r.c_str(), O_RDONLY | O_DIRECTORY);
  // Working from a descriptor keeps each call's path short. The chain goes two levels past the
  // limit, so a walk that entered the directory at depth 100 would list more than 101 names.
  for (int level = 1; level <= 102; level++) {
    ASSERT_EQ(mkdirat(fd, "d", 0700), 0);
    int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  close(fd);
  std::vector<std::string> p = paths(walk({r}));
  // The operand, then one directory per depth 1 to 100; the directory at
  // depth 100 is named but not entered.
  ASSERT_EQ(p.size(), 101u);
  std::string want = r;
  for (size_t i = 1; i < p.size(); i++) {
    want += "/d";
    EXPECT_EQ(p[i], want);
  }
}

TEST(BebenchWalk, PathLimit) {
  TempDir t;
  std::string r = t / "root";
  ASSERT_EQ(mkdir(r.c_str(), 0700), 0);
  int fd = open(r.c_str(), O_RDONLY | O_DIRECTORY);
  std::string deep = r;
  const std::string comp(200, 'p');
  // A component takes 201 characters with its slash, so at least two stay free for a slash and a
  // one-letter name. The root is 23 characters long: 20 components bring deep to 4043, n becomes
  // 51, and 4043 + 1 + 51 is 4095. Twenty levels also stay clear of the depth limit.
  while (4095 - (int)deep.size() > 202) {
    ASSERT_EQ(mkdirat(fd, comp.c_str(), 0700), 0);
    int next = openat(fd, comp.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    deep += "/" + comp;
  }
  size_t n = 4095 - deep.size() - 1;  // a name that makes the path 4095 characters
  std::string fits(n, 'a'), over(n + 1, 'b');
  close(openat(fd, fits.c_str(), O_CREAT | O_WRONLY, 0600));
  close(openat(fd, over.c_str(), O_CREAT | O_WRONLY, 0600));
  close(fd);
  std::vector<std::string> p = paths(walk({r}));
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(std::count(p.begin(), p.end(), deep + "/" + fits), 1);
  for (const std::string &s : p) EXPECT_LT(s.size(), 4096u);
  // Only the overlong name ends in 'b': the others end in 'a', 'p' or, for the root, 't'.
  EXPECT_EQ(std::count_if(p.begin(), p.end(), [](const std::string &s) { return s.back() == 'b'; }), 0);
}

TEST(BebenchWalk, OpenAndCloseForms) {
  TempDir t;
  touch(t / "file");
  std::string longname(4096, 'x');
  std::vector<char *> none = {nullptr};
  std::vector<char *> toolong = {&longname[0], nullptr};
  EXPECT_EQ(recur_open(nullptr), nullptr);
  EXPECT_EQ(recur_open(none.data()), nullptr);
  // A first operand that is too long makes the open itself fail, while a later one costs just that
  // operand.
  EXPECT_EQ(recur_open(toolong.data()), nullptr);
  recur_close(nullptr);

  char path[BE_PATHMAX];
  EXPECT_EQ(dirstack_next(nullptr, path, nullptr), -1);
  EXPECT_EQ(dirstack_open((t / "file").c_str()), nullptr);
  EXPECT_EQ(dirstack_open((t / "missing").c_str()), nullptr);
  dirstack *ds = dirstack_open((t.path + "/").c_str());
  ASSERT_NE(ds, nullptr);
  EXPECT_STREQ(ds->path, t.path.c_str());
  ASSERT_EQ(dirstack_next(ds, path, nullptr), 0);
  EXPECT_EQ(std::string(path), t / "file");
  EXPECT_EQ(dirstack_next(ds, path, nullptr), -1);
  EXPECT_EQ(dirstack_next(ds, path, nullptr), -1);  // stays exhausted
  dirstack_close(ds);

  // A later operand too long for the path buffer is reported, not copied.
  testing::internal::CaptureStderr();
  std::vector<Entry> got = walk({t / "file", longname, t / "file"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(), longname + ": File name too long\n");
  EXPECT_EQ(got.size(), 2u);
}

TEST(BebenchWalk, RemoveTreeDoesNotFollowLinks) {
  TempDir t;
  std::string keep = t / "keep", r = t / "root";
  ASSERT_EQ(mkdir(keep.c_str(), 0700), 0);
  touch(keep + "/precious");
  for (const char *d : {"", "/a", "/a/b"}) ASSERT_EQ(mkdir((r + d).c_str(), 0700), 0);
  touch(r + "/a/b/f");
  touch(r + "/g");
  // If rm_rf went through this link it would delete keep/precious; it has to remove the link
  // alone, or /a could not be emptied.
  ASSERT_EQ(symlink(keep.c_str(), (r + "/a/link").c_str()), 0);
  rm_rf(r.c_str());
  EXPECT_NE(access(r.c_str(), F_OK), 0);
  EXPECT_EQ(access((keep + "/precious").c_str(), F_OK), 0);
  rm_rf((t / "missing").c_str());  // nothing to do
}

}  // namespace
