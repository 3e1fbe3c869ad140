#pragma once
// Thin wrappers of the file and directory calls.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

int fsopen(const char *path, int flags, int mode);
// Opens read-write with create (0640); without flags also truncates.
int fscreat(const char *path, int flags);
int fsclose(int fd);

// Reads until count bytes or the end of the file; on an error returns the
// bytes read so far, or -1 when none were read. unit is not used.
long fsread(void *buffer, size_t unit, long count, int fd);
long fswrite(const void *buffer, size_t unit, long count, int fd);

int64_t fstell(int fd);
int64_t fsseek(int fd, int64_t offset, int whence);
int64_t fssize(int fd);
int fsfstat(int fd, struct stat *status);
int fsstat(const char *path, struct stat *status);

int fsputc(int c, FILE *stream);
int fsgetc(FILE *stream);

// 0 when the directory exists already, 1 when it was created, -1 when it
// cannot be had (another error, or a non-directory holds the name).
int fsmkdir(const char *path);

DIR *fsopendir(const char *path);

// Copies src into dst (size bytes, always terminated), '/' turned into '\\'.
char *fspathcpy(char *dst, const char *src, size_t size);
