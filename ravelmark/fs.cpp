/*
 * Passes file, stream and directory operations on to the POSIX and C library calls, with rules of
 * its own where files are read or created, directories made and paths copied.
 */
#include "fs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int fsopen(const char *path, int flags, int mode) { return open(path, flags, mode); }

// Nonzero flags take the place of O_TRUNC, so existing content survives unless they include it.
int fscreat(const char *path, int flags) {
  int f = flags ? flags | O_CREAT | O_RDWR : O_CREAT | O_RDWR | O_TRUNC;
  return open(path, f, 0640);
}

int fsclose(int fd) { return close(fd); }

long fsread(void *buffer, size_t, long count, int fd) {
  char *p = (char *)buffer;
  long got = 0;
  while (got < count) {
    ssize_t r = read(fd, p + got, (size_t)(count - got));
    if (r < 0) {
      // A signal that interrupts the read is no failure; the same remainder is asked for again.
      if (errno == EINTR) continue;
      return got ? got : -1;
    }
    if (r == 0) break;
    got += r;
  }
  return got;
}

long fswrite(const void *buffer, size_t, long count, int fd) {
  if (count < 1) return count;
  return (long)write(fd, buffer, (size_t)count);
}

int64_t fstell(int fd) { return lseek(fd, 0, SEEK_CUR); }

int64_t fsseek(int fd, int64_t offset, int whence) { return lseek(fd, (off_t)offset, whence); }

int64_t fssize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

int fsfstat(int fd, struct stat *status) { return fstat(fd, status); }

int fsstat(const char *path, struct stat *status) { return stat(path, status); }

int fsputc(int c, FILE *stream) { return fputc(c, stream); }

int fsgetc(FILE *stream) { return fgetc(stream); }

int fsmkdir(const char *path) {
  if (mkdir(path, 0700) == 0) return 1;
  if (errno != EEXIST) return -1;
  // EEXIST also arises when a plain file holds the name, so the type has to be checked.
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

DIR *fsopendir(const char *path) { return opendir(path); }

char *fspathcpy(char *dst, const char *src, size_t size) {
  if (!size) return dst;
  size_t i = 0;
  // Stops one short of size to leave room for the terminator: with size 4, a/bc becomes a\b.
  for (; i + 1 < size && src[i]; i++) dst[i] = src[i] == '/' ? '\\' : src[i];
  dst[i] = 0;
  return dst;
}
