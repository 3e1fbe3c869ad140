#pragma once
// The benchmark engine: one codec on one file, timed and verified.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// One entry of the run table and of the totals table.
struct plugstat {
  int id;
  int err;  // non-zero: the codec failed a call or a verification
  int blksize;
  const char *name;
  const char *info;
  uint64_t len;   // compressed bytes
  double tc, td;  // microseconds per pass
};

// Settings read by the engine (set while the options are parsed).
extern int cmp;        // -H: verification level
extern double fac;     // -F: compressed buffer factor
extern int mcpy;       // -P: store blocks that do not shrink
extern int mode;       // -m: input is a multiple-blocks file
extern int tincx;      // -U: add the transforms' times
extern uint64_t tm_tx; // -t: microseconds per run
extern uint64_t tm_TX; // -T: bound of the runs of one step, and the cool-down period
extern unsigned tm_repc, tm_Repc, tm_repd, tm_Repd;  // -i -I -j -J
extern int tm_slp;     // -S: cool-down sleep in seconds

// Timing state of the last timed call, and the cool-down clock.
extern uint64_t tm_tm;
extern unsigned tm_rm;
extern uint64_t tm_0, tm_T;

// Replaceable clock (microseconds) and sleep (seconds), for tests.
extern uint64_t (*tm_clock)();
extern void (*tm_sleep)(unsigned seconds);
uint64_t tm_monotonic();

// Benchmarks one codec on one file; returns the bytes read.
int64_t plugfile(plugstat *entry, const char *path, uint64_t limit, const int *tids, int tcount);
// Block-framed compression of in; the stream length, 0 when a codec call failed.
size_t becomp(unsigned char *in, size_t inlen, unsigned char *out, size_t outsize, int bsize, int id);
// Decodes the stream into exactly outlen bytes; the stream bytes consumed.
size_t bedecomp(unsigned char *in, size_t inlen, unsigned char *out, size_t outlen, int bsize, int id);
// One result line.
void plugprt(const plugstat *entry, int64_t total, FILE *f, const char *fname);

void memrcpy(unsigned char *dst, const unsigned char *src, size_t n);
// First difference of in and dec: message, and under -H 3 or more the end of the run.
int memcheck(const unsigned char *in, size_t n, const unsigned char *dec, int mode);

// The file name shown in result lines: the text after the last '\\', else after the last '/'.
const char *basename_of(const char *path);
