/*
 * Exercises the file wrappers against a real file system: directory creation, descriptor and
 * stream I/O, directory opening and the path copy. Tests that need files build them inside a
 * TempDir, whose destructor cleans up even when an ASSERT leaves the test early. Expected
 * permissions go through masked(), so the results hold under whatever umask the process has.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bebench.h"
#include "fs.h"

namespace {

// Permission bits after the process's file-creation mask.
unsigned masked(unsigned mode) {
  // umask can be read only by setting it, so it is set to 0 and put straight back. With a mask of
  // 077, mode 0640 becomes 0600.
  mode_t m = umask(0);
  umask(m);
  return mode & ~m;
}

struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // string literal.
    char t[] = "/tmp/ravelfsXXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() { rm_rf(path.c_str()); }
};

TEST(SupportFs, MkdirReportsExistingAndNew) {
  TempDir t;
  std::string d = t.path + "/new";
  std::string f = t.path + "/file";
  close(open(f.c_str(), O_CREAT | O_WRONLY, 0600));
  struct Case {
    std::string path;
    int want;
  } cases[] = {
      {d, 1}, {d, 0}, {t.path, 0}, {f, -1}, {t.path + "/missing/sub", -1},
  };
  // Row order matters: the first call creates d, and the second then finds it and gets 0.
  for (const Case &c : cases) EXPECT_EQ(fsmkdir(c.path.c_str()), c.want) << c.path;
  struct stat st;
  ASSERT_EQ(fsstat(d.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, masked(0700));
}

TEST(SupportFs, CreateWriteSeekRead) {
  TempDir t;
  std::string p = t.path + "/data";
  int fd = fscreat(p.c_str(), 0);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fsfstat(fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, masked(0640));
  EXPECT_EQ(fswrite("hello world", 1, 11, fd), 11);
  EXPECT_EQ(fswrite("x", 1, 0, fd), 0);
  EXPECT_EQ(fstell(fd), 11);
  EXPECT_EQ(fssize(fd), 11);
  EXPECT_EQ(fsseek(fd, 6, SEEK_SET), 6);
  char buf[32] = {};
  EXPECT_EQ(fsread(buf, 1, 32, fd), 5);  // stops at the end of the file
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(fsread(buf, 1, 8, fd), 0);
  EXPECT_EQ(fsclose(fd), 0);

  // Without flags the file is truncated; with flags it is kept.
  fd = fscreat(p.c_str(), O_APPEND);
  EXPECT_EQ(fssize(fd), 11);
  fsclose(fd);
  fd = fscreat(p.c_str(), 0);
  EXPECT_EQ(fssize(fd), 0);
  fsclose(fd);

  fd = fsopen(p.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  fsclose(fd);
  EXPECT_EQ(fsread(buf, 1, 4, fd), -1);  // closed descriptor: nothing read
  EXPECT_EQ(fssize(fd), -1);
}

TEST(SupportFs, BytesThroughStreams) {
  FILE *f = tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fsputc(0xe9, f), 0xe9);
  // A stream open for update needs a repositioning call between writing and reading.
  rewind(f);
  // The byte must come back as 233, not as a negative char that could be mistaken for EOF.
  EXPECT_EQ(fsgetc(f), 0xe9);
  EXPECT_EQ(fsgetc(f), EOF);
  fclose(f);
}

TEST(SupportFs, OpenDir) {
  TempDir t;
  DIR *d = fsopendir(t.path.c_str());
  ASSERT_NE(d, nullptr);
  closedir(d);
  EXPECT_EQ(fsopendir((t.path + "/missing").c_str()), nullptr);
}

TEST(SupportFs, PathCopy) {
  struct Case {
    const char *src;
    size_t size;
    const char *want;
  } cases[] = {
      {"a/b/c", 16, "a\\b\\c"}, {"/", 16, "\\"}, {"", 16, ""}, {"ab/cd", 4, "ab\\"}, {"ab", 1, ""},
  };
  for (const Case &c : cases) {
    char dst[16];
    memset(dst, '#', sizeof dst);
    // The size counts the terminator: "ab/cd" with size 4 keeps three characters, and size 1
    // leaves only the terminator.
    EXPECT_STREQ(fspathcpy(dst, c.src, c.size), c.want) << c.src;
    if (c.size < sizeof dst) EXPECT_EQ(dst[c.size], '#');  // nothing past the given size
  }
}

}  // namespace
