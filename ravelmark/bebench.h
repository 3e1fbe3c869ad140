#pragma once
// The multiple-blocks file builder and the walk over operands and directory
// trees that feeds it.
#include <dirent.h>
#include <sys/stat.h>

// Longest path the walk yields, terminator included; path buffers handed to
// the walk hold this many bytes.
enum { BE_PATHMAX = 4096, BE_LEVELS = 100 };

// The walk of one tree: one open directory per level (level 0 is the
// operand), with the identity of each so that a link back to an open level
// is not entered again.
struct dirstack {
  DIR *dirs[BE_LEVELS];
  dev_t dev[BE_LEVELS];
  ino_t ino[BE_LEVELS];
  int level;  // -1 once the tree is exhausted
  char path[BE_PATHMAX];
};

// The walk over the operand list and the tree of the current operand.
struct recur {
  char **operands;
  int left;
  dirstack *ds;
};

// Packs the operands (with recursive set, every regular file below them) into
// one multiple-blocks file at outpath.
void bebuild(char **operands, int count, int recursive, const char *outpath);

// 0 with the next path (and its status when status is given), -1 when the
// operands are exhausted. An operand comes before its contents.
int recur_next(recur *r, char *path, struct stat *status);
// 0 with the next entry below the tree, -1 when it is exhausted or ds is none.
int dirstack_next(dirstack *ds, char *path, struct stat *status);

// operands ends with a null entry; none when the list or its first entry is
// missing or the first entry is too long.
recur *recur_open(char **operands);
void recur_close(recur *r);
dirstack *dirstack_open(const char *path);
void dirstack_close(dirstack *ds);

// Removes path and everything below it; links are removed, not followed.
void rm_rf(const char *path);
