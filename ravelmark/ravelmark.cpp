/*
 * Takes the benchmark from its arguments to an exit status. ravelmain resets the settings, parses
 * the options into them, resolves the codec list against plugs into plug, then sends the file
 * operands through plugfile for one codec after another and adds the figures into plugt, which is
 * sorted and printed as the summary. The order matters: block sizes given by options are copied
 * into plug while the list is resolved, and beini reads the forced level, so both have to follow
 * the parsing.
 */
#include "ravelmark.h"

#include <getopt.h>
#include <strings.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ans.h"
#include "ans64c.h"
#include "anst.h"
#include "bebench.h"
#include "fatal.h"
#include "hostinfo.h"
#include "lzopt_.h"
#include "mem.h"

int prts = 1;
int verbose = 0;
int simd = -1;
int seg_hufx = 11264;
int seg_ans = 32768;
int seg_huf = 32768;

plugstat plug[PLUG_MAX];
plugstat plugt[PLUG_MAX];

static const int TRANSFORM_ROOM = 34;
static const int64_t BLOCK_MAX = 1 << 30;

// Besides the settings it clears plug and plugt: ravelmain adds to plugt with +=, so a second run
// in the same process would otherwise start from the first run's sums.
void setdefaults() {
  prts = 1;
  verbose = 0;
  simd = -1;
  seg_hufx = 11264;
  seg_anx = 12288;
  seg_ans = 32768;
  seg_huf = 32768;
  cmp = 3;
  fac = 1.3;
  mcpy = mode = tincx = 0;
  tm_tx = 2000000;
  tm_TX = 120000000;
  tm_repc = 1u << 30;
  tm_Repc = 5;
  tm_repd = 1u << 30;
  tm_Repd = 5;
  tm_slp = 60;
  tm_0 = tm_T = 0;
  std::memset(plug, 0, sizeof plug);
  std::memset(plugt, 0, sizeof plugt);
}

static uint64_t sizefactor(const char *end) {
  switch (*end) {
    case 'k': return 1000;
    case 'm': return 1000000;
    case 'g': return 1000000000;
    case 'K': return 1024;
    case 'M': return 1 << 20;
    case 'G': return 1 << 30;
    default: return 1 << 20;
  }
}

int argtoi(const char *s) {
  char *end;
  long v = std::strtol(s, &end, 10);
  return (int)((uint32_t)v * (uint32_t)sizefactor(end));
}

// A product past the 64-bit range saturates: an overlong size is too large,
// never a wrapped small or negative one.
int64_t argtol(const char *s) {
  char *end;
  long long v = std::strtoll(s, &end, 10);
  int64_t r;
  if (__builtin_mul_overflow((int64_t)v, (int64_t)sizefactor(end), &r)) return v < 0 ? INT64_MIN : INT64_MAX;
  return r;
}

static int decimal(const char *s) { return (int)std::strtol(s, nullptr, 10); }

// Block sizes below 1 would stall the framing; above 2^30 no chunk needs them.
static int blocksize(int opt, const char *s) {
  // Relies on the saturation in argtol: "4G" and a number far too long both end up as 2^30, while
  // "0" or text without digits gives 0 and is fatal.
  int64_t v = argtol(s);
  if (v < 1) die("option -%c: block size must be at least 1\n", opt);
  return v > BLOCK_MAX ? (int)BLOCK_MAX : (int)v;
}

// Gives microseconds, with a negative count taken as 0. Multiplying by a double keeps 3000
// seconds, which is 3000000000 microseconds, from overflowing int.
static uint64_t seconds(const char *s) {
  int n = decimal(s);
  return n < 0 ? 0 : (uint64_t)(n * 1e6);
}

void usage(const char *prog, int status) {
  std::fprintf(stderr, "\n");
  std::fprintf(stderr, "Ravelmark in-memory codec benchmark by the Ravelmark developers v15.10 (" __DATE__ ")\n");
  std::fprintf(stderr, "Usage: %s [options] [file]\n", prog);
  std::fprintf(stderr, " -eS      S = compressors sparated by '/' Parameter can be specified after ','\n");
  std::fprintf(stderr, " -bNs     N = blocksize (default filesize,). max=1GB\n");
  std::fprintf(stderr, " -BNs     N = max. benchmark filesize (default 1GB) ex. -B4G\n");
  std::fprintf(stderr, " -vN      N = verbosity 1..3\n");
  std::fprintf(stderr, " -tN      N = min. time in seconds per run.(default=2sec)\n");
  std::fprintf(stderr, " -SN      Sleep 1 min. after 2 min. processing\n");
  std::fprintf(stderr, " -iN/-jN  N = Minimum  de/compression iterations per run (default=auto). 0=1 iter. and 1 run\n");
  std::fprintf(stderr, " -IN/-JN  N = Number of de/compression runs (default=5)\n");
  std::fprintf(stderr, " -BNs     N = max. file size to read\n");
  std::fprintf(stderr, "          s = modifier s:k,m,g=(1000,1 million,1 billion) s:K,M,G=(1024,1MB,1GB) ex. 64k or 64K\n");
  std::fprintf(stderr, " -gN      N = 1 : print all plugins\n");
  std::fprintf(stderr, " -gN      N = 2 : print all codecs\n");
  std::fprintf(stderr, " -Rstr    str=Remark/Comment string\n");
  std::fprintf(stderr, " -Moutput concatenate all input files to multiple blocks file output\n");
  std::fprintf(stderr, " -m       process multiple blocks per file\n");
  std::fprintf(stderr, " -H#      #=0 compress only, #=1 no compare, #=2 exit on error\n");
  std::fprintf(stderr, " -Moutput concatenate input files into a multiple blocks 'output' file. see -m option\n");
  std::fprintf(stderr, " -r       recurse directories\n");
  std::fprintf(stderr, " -WN      block size for VexaHF\n");
  std::fprintf(stderr, " -XN      block size for VexaANX\n");
  std::fprintf(stderr, "ex. ./ravelmark enwik9 -efast/bzip2/lzma,9\n");
  std::fprintf(stderr, "ex. ./ravelmark enwik9 -efast/bzip2/lzvexa,19 -i0\n");
  std::fprintf(stderr, "ex. ./ravelmark eecoder -R\"entropy coder test\"\n");
  std::fflush(stderr);
  std::exit(status);
}

static const struct option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The codec, transform and output strings are kept as pointers into argv, which must therefore
// outlive o. By default getopt_long moves the operands behind the options, so the returned index
// starts an unbroken run of file names up to argc.
int parseopts(int argc, char **argv, runopts *o) {
  *o = runopts{1 << 30, 0, 1u << 30, "fast", nullptr, 0, nullptr, 0};
  optind = 0;  // a full restart of the option scanner
  int c;
  while ((c = getopt_long(argc, argv, "ab:B:C:e:E:F:g:H:i:I:j:J:L:mM:PrR:S:t:T:Uv:V:W:xX:Y:Z:",
                          long_options, nullptr)) != -1) {
    switch (c) {
      case 'a': prts = 0; break;
      case 'b':
        o->bsize = blocksize(c, optarg);
        o->bgiven = 1;
        break;
      case 'B': o->blimit = (uint64_t)argtol(optarg); break;
      case 'C': {
        int level = decimal(optarg);
        anscset(level);
        ansdset(level);
        break;
      }
      case 'e': o->codecs = optarg; break;
      case 'E': o->transforms = optarg; break;
      case 'F': fac = std::strtod(optarg, nullptr); break;
      case 'g': o->glist = decimal(optarg); break;
      case 'H': cmp = decimal(optarg); break;
      case 'i': {
        unsigned v = (unsigned)decimal(optarg);
        // Zero asks for one iteration and one run; other values leave the number of runs alone.
        // Options apply from left to right, so "-i0 -I3" makes 3 runs and "-I3 -i0" makes 1.
        if (v == 0) tm_repc = tm_Repc = 1;
        else tm_repc = v;
        break;
      }
      case 'I': {
        unsigned v = (unsigned)decimal(optarg);
        tm_Repc = v ? v : 1;
        break;
      }
      case 'j': {
        unsigned v = (unsigned)decimal(optarg);
        if (v == 0) tm_repd = tm_Repd = 1;
        else tm_repd = v;
        break;
      }
      case 'J': {
        unsigned v = (unsigned)decimal(optarg);
        tm_Repd = v ? v : 1;
        break;
      }
      case 'm': mode++; break;
      case 'M': o->mpath = optarg; break;
      case 'P': mcpy++; break;
      case 'r': o->recursive++; break;
      case 'R': break;
      case 'S': {
        int v = decimal(optarg);
        tm_slp = v < 0 ? 0 : v;
        break;
      }
      case 't': tm_tx = seconds(optarg); break;
      case 'T': tm_TX = seconds(optarg); break;
      case 'U': tincx++; break;
      case 'v': verbose = decimal(optarg); break;
      case 'V': simd = decimal(optarg); break;
      case 'W': seg_hufx = blocksize(c, optarg); break;
      case 'X': seg_anx = blocksize(c, optarg); break;
      case 'Y': seg_ans = blocksize(c, optarg); break;
      case 'Z': seg_huf = blocksize(c, optarg); break;
      case 'h':
      case 'L':
      case 'x': usage(argv[0], 0);
      // -h is absent from the option string, so getopt_long reports it as unknown with optopt set
      // to 'h'; this test turns it into a help request with status 0. The 'h' case above serves
      // --help.
      default: usage(argv[0], optopt == 'h' ? 0 : 1);
    }
  }
  return optind;
}

// Must run after the options are parsed, because simd steers the level handed to anscset and
// ansdset. Without -V the detected level is capped at 16; with it, the detected level itself is
// the cap. If cpuprop gave 20, the default would be 16, -V18 would give 18 and -V99 would give 20.
void beini() {
  int level = cpuprop();
  // A forced level never exceeds what the processor has.
  if (simd >= 0) level = simd < level ? simd : level;
  else level = level < 16 ? level : 16;
  anscset(level);
  ansdset(level);
  logtabini();
  mpstart(0x88);
  div64init();
}

// A repeated id leaves the table as it is, so a codec keeps the place of its first mention and
// "fast/fast" adds nothing the second time. Since ids stay unique, tab cannot outgrow the rows of
// plugs, which keeps it below PLUG_MAX with room for the end entry.
int plugins(plugstat *tab, const plugdef *row, int *count, int bsize, int bgiven) {
  for (int k = 0; k < *count; k++)
    if (tab[k].id == row->id) return -1;
  plugstat *e = &tab[*count];
  std::memset(e, 0, sizeof *e);
  e->id = row->id;
  e->name = row->name;
  e->info = row->info;
  e->err = 0;
  // The segment flags come first and disregard -b. Otherwise the row's own size holds until -b is
  // given: a row of 65536 becomes 1048576 under -b1M, and a row of 0 takes bsize in either case.
  if (row->flags & BLK_SEGHUF) e->blksize = seg_huf;
  else if (row->flags & BLK_SEGANS) e->blksize = seg_ans;
  else e->blksize = row->blksize && !bgiven ? row->blksize : bsize;
  (*count)++;
  return 0;
}

// The next token of a list, worked on in place; null when the list is complete.
static char *nexttoken(char **cursor) {
  // An empty token ends the list, so "a//b" yields just "a". The comma becomes a space because
  // names are compared whole: "lzma,9" is looked up as "lzma 9".
  char *p = *cursor;
  if (*p == 0 || *p == '/') return nullptr;
  char *comma = std::strchr(p, ',');
  if (comma) *comma = ' ';
  char *slash = std::strchr(p, '/');
  if (slash) {
    *slash = 0;
    *cursor = slash + 1;
  } else {
    *cursor = p + std::strlen(p);
  }
  return p;
}

// A token that contains a group word selects rows by flag and is not looked up as a name. Group
// words are case-sensitive, names are not. The words add up: "ecoder1" also contains "ecoder", so
// it takes the rows of both groups.
int codlist(const char *text, plugstat *tab, int bsize, int bgiven) {
  std::string buf(text);
  char *cursor = &buf[0];
  int count = 0;
  while (char *tok = nexttoken(&cursor)) {
    int g = 0;
    if (std::strstr(tok, "pareto")) g |= GRP_PARETO;
    if (std::strstr(tok, "fast")) g |= GRP_FAST;
    if (std::strstr(tok, "optimal")) g |= GRP_OPTIMAL;
    if (std::strstr(tok, "ecoder")) g |= GRP_ECODER;
    if (std::strstr(tok, "ecoder1")) g |= GRP_ECODER1;
    if (g) {
      for (const plugdef *p = plugs; p->id != -1; p++)
        if (p->flags & g) plugins(tab, p, &count, bsize, bgiven);
      continue;
    }
    const plugdef *p = plugs;
    while (p->id != -1 && strcasecmp(p->name, tok) != 0) p++;
    if (p->id == -1) die("library: '%s' not found\n", tok);
    plugins(tab, p, &count, bsize, bgiven);
  }
  tab[count].id = -1;
  return count;
}

int translist(const char *text, int *ids, int room) {
  std::string buf(text);
  char *cursor = &buf[0];
  int count = 0;
  while (char *tok = nexttoken(&cursor)) {
    const plugdef *p = plugs;
    while (p->id != -1 && strcasecmp(p->name, tok) != 0) p++;
    if (p->id == -1) die("transform: '%s' not found\n", tok);
    if (count == room) die("transform: more than %d transforms\n", room);
    if (verbose) std::printf("T='%s' ", p->name);
    ids[count++] = p->id;
  }
  return count;
}

int libcmp(const void *a, const void *b) {
  const plugstat *x = (const plugstat *)a, *y = (const plugstat *)b;
  if (x->len != y->len) return x->len < y->len ? -1 : 1;
  if (x->td != y->td) return x->td < y->td ? -1 : 1;
  return 0;
}

// Sorts plugt in place, so afterwards plugt[k] need not belong to plug[k]; call it once the totals
// are complete.
void plugprts(int count, const char *fcol, int64_t total) {
  if (verbose) std::printf("'%s'\n", fcol);
  std::qsort(plugt, (size_t)count, sizeof plugt[0], libcmp);
  std::printf("\n");
  for (int k = 0; k < count; k++) plugprt(&plugt[k], total, stdout, fcol);
}

int ravelmain(int argc, char **argv) {
  setdefaults();
  runopts o;
  int first = parseopts(argc, argv, &o);
  if (o.glist) {
    if (o.glist == 1) plugsprt();
    else plugsprtv();
    std::fflush(stdout);
    return 0;
  }
  int nfiles = argc - first;
  if (nfiles <= 0) die("file not specified. type ravelmark -h for help\n");
  setpriority(PRIO_PROCESS, 0, -19);  // refused for ordinary users; the run goes on
  int count = codlist(o.codecs, plug, o.bsize, o.bgiven);
  if (o.mpath) {
    bebuild(argv + first, nfiles, o.recursive, o.mpath);
    return 0;
  }
  beini();
  int tids[TRANSFORM_ROOM];
  int tcount = o.transforms ? translist(o.transforms, tids, TRANSFORM_ROOM) : 0;

  int64_t total = 0;
  for (int k = 0; k < count; k++) {
    // Starts again for each codec, so total ends as the sum over the files for one codec: with 3
    // codecs, and plugfile returning 10 and 20 for two files, it is 30 and not 90.
    int64_t bytes = 0;
    for (int i = first; i < argc; i++) {
      bytes += plugfile(&plug[k], argv[i], o.blimit, tids, tcount);
      plugstat *t = &plugt[k];
      t->id = plug[k].id;
      t->name = plug[k].name;
      t->info = plug[k].info;
      t->err = plug[k].err;
      t->len += plug[k].len;
      t->tc += plug[k].tc;
      t->td += plug[k].td;
    }
    if (nfiles >= 2) std::printf("\n");
    total = bytes;
  }

  int status = 0;
  for (int k = 0; k < count; k++)
    if (plug[k].err) status = 1;

  const char *fcol = "";
  // Several files get a summary even with -a or a single codec; one file needs at least two codecs
  // and no -a. The file name is passed on just in the one-file case.
  if (nfiles >= 2) {
    std::printf("Sorted\n");
    if (total == 0) return status;
  } else {
    if (!prts || count < 2) return status;
    std::printf("Sorted\n");
    if (total == 0) return status;
    fcol = basename_of(argv[first]);
  }
  plugprts(count, fcol, total);
  std::fflush(stdout);
  return status;
}
