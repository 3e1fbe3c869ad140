#pragma once
// A scratch directory below /tmp, removed with everything in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bebench.h"

struct TempDir {
  std::string path;
  TempDir() {
    char t[] = "/tmp/ravelbeXXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() { rm_rf(path.c_str()); }
  std::string operator/(const std::string &name) const { return path + "/" + name; }
};

// A sparse file of size bytes whose first 8 bytes hold id and which carries
// a marker byte every MiB and at its end, so that any cut shows in a compare.
inline bool makefile(const std::string &path, int64_t size, uint64_t id) {
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  if (fd < 0) return false;
  bool ok = ftruncate(fd, size) == 0;
  unsigned char head[8];
  for (int i = 0; i < 8; i++) head[i] = (unsigned char)(id >> (8 * i));
  if (size >= 8) ok = ok && pwrite(fd, head, 8, 0) == 8;
  for (int64_t at = 1 << 20; at < size; at += 1 << 20) {
    unsigned char m = (unsigned char)(at >> 20) | 0x80;
    ok = ok && pwrite(fd, &m, 1, at) == 1;
  }
  unsigned char end = 0xEE;
  if (size > 8) ok = ok && pwrite(fd, &end, 1, size - 1) == 1;
  return close(fd) == 0 && ok;
}
