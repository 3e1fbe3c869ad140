#pragma once
// Ravelmark's entry: command line, start-up, driver loop over codecs and files, summary.
#include <cstdint>

#include "engine.h"
#include "lzopt_.h"  // prunelen and the bit-cost tables that beini fills
#include "plugins.h"

// Settings, written only while the options are parsed.
extern int prts;      // -a clears it: no summary for a single file
extern int verbose;   // -v
extern int simd;      // -V: forced instruction-set level when 0 or more
extern int seg_hufx;  // -W: VexaHF internal block size
extern int seg_ans;   // -Y: block size of the rows flagged BLK_SEGANS
extern int seg_huf;   // -Z: block size of the rows flagged BLK_SEGHUF

enum { PLUG_MAX = 255 };
extern plugstat plug[PLUG_MAX];   // the selected codecs, then an entry with id -1
extern plugstat plugt[PLUG_MAX];  // their totals over all files

// What the command line asks beyond the global settings.
struct runopts {
  int bsize;         // -b
  int bgiven;
  uint64_t blimit;   // -B
  const char *codecs;      // -e
  const char *transforms;  // -E, or null
  int glist;         // -g
  const char *mpath; // -M, or null
  int recursive;     // -r
};

// Every setting back to its default (a run starts from them).
void setdefaults();
// Parses the options into the settings and o; returns the index of the first file operand.
int parseopts(int argc, char **argv, runopts *o);

// Size arguments: a number with k, m, g (10^3, 10^6, 10^9) or K, M, G (2^10, 2^20, 2^30); else MiB.
int argtoi(const char *s);
int64_t argtol(const char *s);
[[noreturn]] void usage(const char *prog, int status = 0);
void beini();

// Adds a table row to the run table unless its id is there; -1 when it was.
int plugins(plugstat *tab, const plugdef *row, int *count, int bsize, int bgiven);
// Resolves a codec list ("lzma,9/fast") into tab; returns the count of entries.
int codlist(const char *text, plugstat *tab, int bsize, int bgiven);
// Resolves a transform list into ids; returns their count.
int translist(const char *text, int *ids, int room);

int libcmp(const void *a, const void *b);
void plugprts(int count, const char *fcol, int64_t total);

// The whole program; returns its exit status.
int ravelmain(int argc, char **argv);
