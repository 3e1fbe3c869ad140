#include "bebench.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fatal.h"
#include "fs.h"

extern int verbose;

namespace {
const size_t BE_BUFSIZE = 104857600;  // one record's worth of an input file
const int64_t BE_FILECAP = 100000000;  // the whole multiple-blocks file
const size_t BE_MINREAD = 32768;       // inputs this short add no record

struct builder {
  FILE *out;
  const char *outpath;
  std::string tmp;  // the file being built, renamed onto target when done; empty when writing straight to a device
  std::string target;
  bool ownid;  // the identity of the file being built is known
  dev_t dev;
  ino_t ino;
  bool oldid;  // the identity of the file that the build replaces
  dev_t olddev;
  ino_t oldino;
  unsigned char *buf;
  int64_t total;
  int records;
  bool full;
};

// A failed build leaves whatever was at the output path before.
void bedrop(builder *b) {
  if (b->out) fclose(b->out);
  b->out = nullptr;
  if (!b->tmp.empty()) unlink(b->tmp.c_str());
}

void bewrite(builder *b, const void *p, size_t n) {
  if (n && fwrite(p, 1, n, b->out) != n) {
    perror(b->outpath);
    bedrop(b);
    die("write error '%s'", b->outpath);
  }
}

void berecord(builder *b, size_t k) {
  int64_t room = BE_FILECAP - 4 - b->total;
  if (room <= 0) {
    b->full = true;
    return;
  }
  if ((int64_t)k > room) k = (size_t)room;
  unsigned char len[4] = {(unsigned char)k, (unsigned char)(k >> 8), (unsigned char)(k >> 16),
                          (unsigned char)(k >> 24)};
  bewrite(b, len, 4);
  bewrite(b, b->buf, k);
  b->total += (int64_t)k + 4;
  b->records++;
  if (b->total >= BE_FILECAP) b->full = true;
}

// The file being built and the one it replaces are never read as inputs.
bool isoutput(const builder *b, const struct stat *st) {
  return (b->ownid && st->st_dev == b->dev && st->st_ino == b->ino) ||
         (b->oldid && st->st_dev == b->olddev && st->st_ino == b->oldino);
}

// Reads the start of one input into the work buffer and packs it; echo is
// set in the directory-walk mode.
void bepack(builder *b, const char *path, bool echo) {
  FILE *in = fopen(path, "rb");
  if (!in) {
    perror(path);
    bedrop(b);
    die("open error '%s'", path);
  }
  struct stat st;
  if (fstat(fileno(in), &st) == 0 && isoutput(b, &st)) {
    fclose(in);
    return;
  }
  if (echo) {
    printf("'%s'\n", path);
    fflush(stdout);
  }
  size_t k = fread(b->buf, 1, BE_BUFSIZE, in);
  if (ferror(in)) {
    perror(path);
    fclose(in);
    bedrop(b);
    die("read error '%s'", path);
  }
  if (k > BE_MINREAD) berecord(b, k);
  fclose(in);
}

bool skipname(const char *path) {
  size_t n = strlen(path);
  if (n <= 3) return false;
  return !strcasecmp(path + n - 3, ".7z") || !strcasecmp(path + n - 3, ".gz") || !strcasecmp(path + n - 4, ".zip");
}

bool onstack(const dirstack *ds, const struct stat *st) {
  for (int l = 0; l <= ds->level; l++)
    if (ds->dev[l] == st->st_dev && ds->ino[l] == st->st_ino) return true;
  return false;
}

// Puts dir at the next level; false when its identity cannot be had.
bool dirpush(dirstack *ds, DIR *d, const char *path) {
  struct stat st;
  if (fstat(dirfd(d), &st) != 0) {
    closedir(d);
    return false;
  }
  int l = ++ds->level;
  ds->dirs[l] = d;
  ds->dev[l] = st.st_dev;
  ds->ino[l] = st.st_ino;
  snprintf(ds->path, sizeof ds->path, "%s", path);
  return true;
}

// The tree of one operand, rooted at the already opened d.
dirstack *dsnew(DIR *d, const char *path) {
  dirstack *ds = (dirstack *)calloc(1, sizeof *ds);
  if (!ds) {
    closedir(d);
    return nullptr;
  }
  ds->level = -1;
  if (!dirpush(ds, d, path)) {
    free(ds);
    return nullptr;
  }
  size_t n = strlen(ds->path);
  if (n && ds->path[n - 1] == '/') ds->path[n - 1] = 0;
  return ds;
}

// Opens the file the build writes: beside the output, so that the finished
// file replaces the old one in one rename; a device is written directly.
// False after printing the system's error text.
bool becreate(builder *b) {
  const char *outpath = b->outpath;
  struct stat st;
  bool exists = stat(outpath, &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    b->out = fopen(outpath, "wb");
    if (!b->out) perror(outpath);
    return b->out != nullptr;
  }
  b->target = outpath;
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = 0666 & ~mask;
  if (exists) {
    b->oldid = true;
    b->olddev = st.st_dev;
    b->oldino = st.st_ino;
    mode = st.st_mode & 07777;
    // A link to the output stays a link: the file it names is replaced.
    struct stat lst;
    if (lstat(outpath, &lst) == 0 && S_ISLNK(lst.st_mode)) {
      char *real = realpath(outpath, nullptr);
      if (real) b->target = real;
      free(real);
    }
  }
  size_t slash = b->target.rfind('/');
  b->tmp = (slash == std::string::npos ? std::string() : b->target.substr(0, slash + 1)) + ".ravelmark-XXXXXX";
  int fd = mkstemp(&b->tmp[0]);
  if (fd < 0) {
    perror(outpath);
    b->tmp.clear();
    return false;
  }
  if (fchmod(fd, mode) != 0 || !(b->out = fdopen(fd, "wb"))) {
    perror(outpath);
    close(fd);
    bedrop(b);
    return false;
  }
  if (fstat(fd, &st) == 0) {
    b->ownid = true;
    b->dev = st.st_dev;
    b->ino = st.st_ino;
  }
  return true;
}

// An operand that is the output would be replaced by a file built from it.
void berefuse(char **operands, int count, int recursive, const char *outpath) {
  struct stat out, in;
  if (stat(outpath, &out) != 0 || !S_ISREG(out.st_mode)) return;
  for (int i = 0; i < count; i++) {
    if (!operands[i] || (!recursive && operands[i][0] == '-')) continue;
    if (stat(operands[i], &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      die("output '%s' is the input '%s'\n", outpath, operands[i]);
  }
}
}  // namespace

void bebuild(char **operands, int count, int recursive, const char *outpath) {
  berefuse(operands, count, recursive, outpath);
  builder b{};
  b.outpath = outpath;
  b.buf = (unsigned char *)malloc(BE_BUFSIZE);
  if (!b.buf) die("malloc error: work buffer of %zu bytes\n", BE_BUFSIZE);
  if (!becreate(&b)) die("creat error '%s'", outpath);

  struct stat st;
  if (!recursive) {
    for (int i = 0; i < count && !b.full; i++) {
      if (operands[i][0] == '-') continue;
      bepack(&b, operands[i], false);
    }
  } else if (count > 0 && operands[0] && strlen(operands[0]) < BE_PATHMAX) {
    recur r{operands, count, nullptr};
    char path[BE_PATHMAX];
    while (!b.full && recur_next(&r, path, &st) == 0) {
      if (skipname(path) || !S_ISREG(st.st_mode) || isoutput(&b, &st)) continue;
      bepack(&b, path, true);
    }
    dirstack_close(r.ds);
  }

  FILE *out = b.out;
  b.out = nullptr;
  if (fclose(out) != 0) {
    perror(outpath);
    bedrop(&b);
    die("write error '%s'", outpath);
  }
  if (!b.tmp.empty() && rename(b.tmp.c_str(), b.target.c_str()) != 0) {
    perror(outpath);
    bedrop(&b);
    die("write error '%s'", outpath);
  }
  free(b.buf);
  if (verbose) printf("filenum=%d avglen=%d\n", b.records, b.records ? (int)(b.total / b.records) : 0);
}

int dirstack_next(dirstack *ds, char *path, struct stat *status) {
  if (!ds) return -1;
  char next[BE_PATHMAX];
  while (ds->level >= 0) {
    struct dirent *e = readdir(ds->dirs[ds->level]);
    if (!e) {
      closedir(ds->dirs[ds->level]);
      ds->dirs[ds->level] = nullptr;
      if (ds->level-- == 0) return -1;
      char *slash = strrchr(ds->path, '/');
      if (slash) *slash = 0;
      continue;
    }
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    int n = snprintf(next, sizeof next, "%s%c%s", ds->path, '/', e->d_name);
    if (n < 0 || n >= BE_PATHMAX) continue;
    struct stat st;
    if (stat(next, &st) != 0) continue;
    // A directory that is already open above (a link back up the tree) is
    // named but not entered, like one past the depth limit.
    if (S_ISDIR(st.st_mode) && ds->level <= BE_LEVELS - 2 && !onstack(ds, &st)) {
      DIR *d = fsopendir(next);
      if (d) dirpush(ds, d, next);
    }
    memcpy(path, next, (size_t)n + 1);
    if (status) *status = st;
    return 0;
  }
  return -1;
}

int recur_next(recur *r, char *path, struct stat *status) {
  for (;;) {
    if (r->ds && dirstack_next(r->ds, path, status) == 0) return 0;
    if (r->left <= 0 || !r->operands[0]) return -1;
    const char *op = *r->operands++;
    r->left--;
    dirstack_close(r->ds);
    r->ds = nullptr;
    if (strlen(op) >= BE_PATHMAX) {
      fprintf(stderr, "%s: %s\n", op, strerror(ENAMETOOLONG));
      continue;
    }
    DIR *d = fsopendir(op);
    if (d) r->ds = dsnew(d, op);
    struct stat st;
    if (stat(op, &st) == 0) {
      memcpy(path, op, strlen(op) + 1);
      if (status) *status = st;
      return 0;
    }
    fprintf(stderr, "%s: %s\n", op, strerror(errno));
  }
}

recur *recur_open(char **operands) {
  if (!operands || !operands[0] || strlen(operands[0]) >= BE_PATHMAX) return nullptr;
  recur *r = (recur *)calloc(1, sizeof *r);
  if (!r) return nullptr;
  int n = 0;
  while (operands[n]) n++;
  r->operands = operands;
  r->left = n;
  return r;
}

void recur_close(recur *r) {
  if (!r) return;
  dirstack_close(r->ds);
  free(r);
}

dirstack *dirstack_open(const char *path) {
  if (strlen(path) >= BE_PATHMAX) return nullptr;
  DIR *d = fsopendir(path);
  return d ? dsnew(d, path) : nullptr;
}

void dirstack_close(dirstack *ds) {
  if (!ds) return;
  for (int l = 0; l <= ds->level; l++)
    if (ds->dirs[l]) closedir(ds->dirs[l]);
  free(ds);
}

void rm_rf(const char *path) {
  DIR *d = opendir(path);
  if (!d) return;
  // On the heap: a deep tree must not exhaust the stack.
  char *sub = (char *)malloc(BE_PATHMAX);
  struct dirent *e;
  while (sub && (e = readdir(d))) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    int n = snprintf(sub, BE_PATHMAX, "%s/%s", path, e->d_name);
    if (n < 0 || n >= BE_PATHMAX) continue;
    struct stat st;
    if (lstat(sub, &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      rm_rf(sub);
    else
      unlink(sub);
  }
  free(sub);
  closedir(d);
  rmdir(path);
}
