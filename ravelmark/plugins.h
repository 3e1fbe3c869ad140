#pragma once
// The codec table: one row per codec, reached only through codcomp/coddecomp.
#include <cstddef>

enum {
  GRP_PARETO = 0x1,
  GRP_FAST = 0x2,
  GRP_OPTIMAL = 0x10,
  GRP_ECODER = 0x40,
  GRP_ECODER1 = 0x80,
  BLK_SEGANS = 0x100,  // benchmark block size is seg_ans
  BLK_SEGHUF = 0x200,  // benchmark block size is seg_huf
};

struct plugdef {
  int id;
  const char *name;
  const char *info;  // version \t library \t home page \t licence
  int flags;
  int blksize;
};

// 125 rows, then a row with id -1.
extern const plugdef plugs[];
// Hash-table bits of the LZ encoders: five levels each for (none), lz8, lzb, lzh, lzr.
extern const unsigned char chbits[25];

// Compresses inlen bytes into out (outsize bytes of room); the size, or <= 0 on failure.
int codcomp(unsigned char *in, int inlen, unsigned char *out, int outsize, int id);
// Restores exactly outlen bytes at out from inlen stream bytes.
int coddecomp(unsigned char *in, int inlen, unsigned char *out, int outlen, int id);
// Per-file codec state, around the chunks of one codec and file.
void codini(size_t chunk);
void codexit();

// The system library's memcpy, called through a pointer read at every call.
void *libmemcpy(void *dst, const void *src, size_t n);

// -g 1: group help and every row name; -g 2: one line per codec library.
void plugsprt();
void plugsprtv();
// Version text of a row for the library list, written into buf (32 bytes).
char *codver(int id, const char *info, char *buf);

// Test seam: when set, every codcomp/coddecomp call goes to these instead of the table.
struct codhook {
  int (*comp)(unsigned char *in, int inlen, unsigned char *out, int outsize, int id);
  int (*decomp)(unsigned char *in, int inlen, unsigned char *out, int outlen, int id);
};
extern const codhook *codtest;
