#include "bebench.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  bool outreg;  // a regular file: may be removed, and must not be read back
  dev_t dev;
  ino_t ino;
  unsigned char *buf;
  int64_t total;
  int records;
  bool full;
};

// A failed build leaves no output that looks complete.
void bedrop(builder *b) {
  if (b->out) fclose(b->out);
  b->out = nullptr;
  if (b->outreg) unlink(b->outpath);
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

bool isoutput(const builder *b, const struct stat *st) {
  return b->outreg && st->st_dev == b->dev && st->st_ino == b->ino;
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
    fprintf(stderr, "%s: %s\n", path, strerror(errno));
  } else if (k > BE_MINREAD) {
    berecord(b, k);
  }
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
}  // namespace

void bebuild(char **operands, int count, int recursive, const char *outpath) {
  builder b{};
  b.outpath = outpath;
  b.buf = (unsigned char *)malloc(BE_BUFSIZE);
  if (!b.buf) die("malloc error: work buffer of %zu bytes\n", BE_BUFSIZE);
  b.out = fopen(outpath, "wb");
  if (!b.out) {
    perror(outpath);
    die("creat error '%s'", outpath);
  }
  struct stat st;
  if (fstat(fileno(b.out), &st) == 0 && S_ISREG(st.st_mode)) {
    b.outreg = true;
    b.dev = st.st_dev;
    b.ino = st.st_ino;
  }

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
