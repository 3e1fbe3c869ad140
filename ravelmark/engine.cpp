/*
 * Measures codecs on a file: plugfile reads it in chunks, runs each through optional transforms
 * and the codec, then decodes, compares and reports sums over the chunks. becomp and bedecomp hand
 * a pass over a whole buffer to timed, which repeats it and leaves its time in the globals tm_tm
 * and tm_rm; callers must read them before the next timed call. The passes cut data into blocks of
 * at most bsize bytes, each behind a length field. Block size, mode and mcpy are not in the
 * stream, so both directions must run with the same settings.
 */
#include "engine.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fatal.h"
#include "plugins.h"
#include "ravelmark.h"

// 0 skips decoding unless called for elsewhere, 1 decodes without comparing, 2 marks a mismatch in
// the result line, and a higher value ends the program at the first one.
int cmp = 3;
double fac = 1.3;
// Nonzero stores a block as it is when the codec fails or does not shrink it.
int mcpy = 0;
// Nonzero reads the input as records, each behind a 4-byte length, and starts a new block at each
// record.
int mode = 0;
int tincx = 0;
// Microseconds: a run starts no further pass once it has taken longer than tm_tx, and a series
// starts no further run once past tm_TX.
uint64_t tm_tx = 2000000;
uint64_t tm_TX = 120000000;
unsigned tm_repc = 1u << 30, tm_Repc = 5, tm_repd = 1u << 30, tm_Repd = 5;
int tm_slp = 60;

// The time of a run covers all its passes, so the time of one pass is tm_tm / tm_rm.
uint64_t tm_tm;
unsigned tm_rm = 1;
uint64_t tm_0 = 0, tm_T = 0;

uint64_t tm_monotonic() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000;
}

static void sleep_seconds(unsigned s) { sleep(s); }

uint64_t (*tm_clock)() = tm_monotonic;
void (*tm_sleep)(unsigned) = sleep_seconds;

static const int TRANSFORM_MAX = 34;

static uint32_t load32(const unsigned char *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// f is 2 or 4; the lowest f bytes of v are written, lowest first, whatever the byte order of the
// machine.
static void storefield(unsigned char *p, size_t v, int f) {
  unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                        (unsigned char)(v >> 24)};
  std::memcpy(p, b, (size_t)f);
}

static size_t loadfield(const unsigned char *p, int f) {
  size_t v = p[0] | (size_t)p[1] << 8;
  if (f == 4) v |= (size_t)p[2] << 16 | (size_t)p[3] << 24;
  return v;
}

// The cool-down clock: once more than tm_TX has passed since it started, pause tm_slp seconds.
static void cooldown() {
  uint64_t now = tm_clock();
  tm_T = now;
  if (tm_0 == 0) {
    tm_0 = now;
  } else if (now - tm_0 > tm_TX) {
    std::fputs("S\b", stdout);
    std::fflush(stdout);
    tm_sleep((unsigned)tm_slp);
    // The clock is read again after the pause, so the time slept does not count toward the next
    // one.
    tm_0 = tm_clock();
  }
}

typedef bool (*passfn)(void *ctx);

// Up to `runs` runs of whole passes; the fastest run leaves tm_tm and tm_rm.
// False when a pass failed: then no time is valid.
static bool timed(char letter, unsigned runs, unsigned limit, passfn pass, void *ctx) {
  // Larger than any real elapsed time, so the first run is taken.
  tm_tm = 1ull << 63;
  uint64_t t0 = tm_clock();
  for (unsigned run = 1; run <= runs; run++) {
    if (limit > 1) cooldown();
    std::printf("%c%u\b\b", letter, run);
    std::fflush(stdout);
    // Start on a clock tick, so the run is aligned to the clock's resolution.
    uint64_t s0 = tm_clock(), s;
    while ((s = tm_clock()) == s0) {
    }
    unsigned passes = 0;
    uint64_t now, elapsed;
    // The limits are tested after the pass, so even a pass longer than tm_tx is measured once.
    do {
      if (!pass(ctx)) return false;
      passes++;
      now = tm_clock();
      tm_T = now;
      elapsed = now - s;
    } while (passes < limit && elapsed <= tm_tx);
    if (elapsed < tm_tm) {
      tm_tm = elapsed;
      tm_rm = passes;
    }
    if (now - t0 > tm_TX) break;
  }
  return true;
}

struct framectx {
  unsigned char *in;
  size_t inlen;
  unsigned char *out;
  size_t outlen;  // compression: the output space; decompression: the exact output length
  int bsize;
  int id;
  // Bytes written when compressing, bytes of the stream consumed when decompressing; each pass
  // starts over and sets it anew.
  size_t result;
};

[[noreturn]] static void overflow(size_t outsize, size_t pos, int id) {
  die("Overflow error %llu, %u in lib=%d\n", (unsigned long long)outsize, (unsigned)pos, id);
}

static bool comppass(void *p) {
  framectx *x = (framectx *)p;
  unsigned char *ip = x->in, *ie = x->in + x->inlen;
  unsigned char *op = x->out;
  size_t outsize = x->outlen;
  size_t bsize = (size_t)x->bsize;
  while (ip < ie) {
    unsigned char *re = ie;
    if (mode) {
      size_t left = (size_t)(ie - ip);
      if (left < 4) {
        // Too short for a record length: carried over as it is, and the reader does the same.
        if (outsize - (size_t)(op - x->out) < left) overflow(outsize, (size_t)(op - x->out) + left, x->id);
        std::memcpy(op, ip, left);
        op += left;
        break;
      }
      if (outsize - (size_t)(op - x->out) < 4) overflow(outsize, (size_t)(op - x->out) + 4, x->id);
      uint32_t L = load32(ip);
      std::memcpy(op, ip, 4);
      op += 4;
      ip += 4;
      // A record length that runs past the data is cut to what is left, yet stored unchanged;
      // decomppass makes the same cut against the output length.
      re = L < (size_t)(ie - ip) ? ip + L : ie;
    }
    while (ip < re) {
      size_t n = (size_t)(re - ip) < bsize ? (size_t)(re - ip) : bsize;
      // The field width follows from the plain length n, which the reader also knows: 65535 takes
      // 2 bytes, 65536 takes 4.
      int f = n < 65536 ? 2 : 4;
      size_t pos = (size_t)(op - x->out);
      if (outsize - pos < (size_t)f) overflow(outsize, pos + f, x->id);
      size_t room = outsize - pos - f;
      int cap = room > (size_t)INT_MAX ? INT_MAX : (int)room;
      int R = codcomp(ip, (int)n, op + f, cap, x->id);
      size_t c;
      // A stored block is recognized by its size being equal to n, so a codec result of exactly n
      // bytes must be stored too, or the reader would copy coded bytes as plain ones.
      if (mcpy && (R <= 0 || (size_t)R >= n)) {
        if (room < n) overflow(outsize, pos + f + n, x->id);
        std::memcpy(op + f, ip, n);
        c = n;
      } else {
        // A failed call, or a size its 2-byte field cannot hold, fails the block.
        if (R <= 0 || (f == 2 && R >= 65536)) return false;
        c = (size_t)R;
      }
      if (c > room) overflow(outsize, pos + f + c, x->id);
      storefield(op, c, f);
      op += f + c;
      ip += n;
    }
  }
  x->result = (size_t)(op - x->out);
  return true;
}

// Driven by the output length, not the end of the stream. A stream that ends early is no failure
// here: the walk stops and the rest of the output keeps its old bytes.
static bool decomppass(void *p) {
  framectx *x = (framectx *)p;
  unsigned char *ip = x->in, *ie = x->in + x->inlen;
  unsigned char *op = x->out, *oe = x->out + x->outlen;
  size_t bsize = (size_t)x->bsize;
  while (op < oe) {
    unsigned char *re = oe;
    if (mode) {
      size_t left = (size_t)(oe - op);
      if (left < 4) {
        size_t k = left < (size_t)(ie - ip) ? left : (size_t)(ie - ip);
        std::memcpy(op, ip, k);
        ip += k;
        break;
      }
      if (ie - ip < 4) break;
      uint32_t L = load32(ip);
      std::memcpy(op, ip, 4);
      op += 4;
      ip += 4;
      re = L < (size_t)(oe - op) ? op + L : oe;
    }
    while (op < re) {
      size_t n = (size_t)(re - op) < bsize ? (size_t)(re - op) : bsize;
      int f = n < 65536 ? 2 : 4;
      // A field or a block that would pass the end of the stream ends the walk.
      if ((size_t)(ie - ip) < (size_t)f) goto done;
      size_t c = loadfield(ip, f);
      // The check above ensures that f bytes remain, so this unsigned subtraction cannot wrap.
      if (c > (size_t)(ie - ip) - f) goto done;
      ip += f;
      if (mcpy && c == n)
        std::memcpy(op, ip, n);
      else
        coddecomp(ip, (int)c, op, (int)n, x->id);
      // The output moves on by n whatever the codec returned; wrong output is left for memcheck to
      // find.
      op += n;
      ip += c;
    }
  }
done:
  x->result = (size_t)(ip - x->in);
  return true;
}

// Returns the stream length; 0 stands for a failed block, and also for empty input.
size_t becomp(unsigned char *in, size_t inlen, unsigned char *out, size_t outsize, int bsize, int id) {
  framectx x = {in, inlen, out, outsize, bsize, id, 0};
  if (!timed('C', tm_Repc, tm_repc, comppass, &x)) return 0;
  return x.result;
}

size_t bedecomp(unsigned char *in, size_t inlen, unsigned char *out, size_t outlen, int bsize, int id) {
  framectx x = {in, inlen, out, outlen, bsize, id, 0};
  timed('D', tm_Repd, tm_repd, decomppass, &x);
  return x.result;
}

void plugprt(const plugstat *e, int64_t total, FILE *f, const char *fname) {
  // Times are in microseconds and speeds in millions of plain bytes per second: 50000000 bytes in
  // 250000 gives 50 / 0.25 = 200. A time near zero prints as 0 instead of dividing by it.
  double ratio = total ? (double)e->len * 100 / (double)total : 0;
  double cs = e->tc < 1e-6 ? 0 : (double)total * 1e-6 / (e->tc * 1e-6);
  double ds = e->td < 1e-6 ? 0 : (double)total * 1e-6 / (e->td * 1e-6);
  std::fprintf(f, "%12lld\t%11lld\t%5.1f\t%8.2f\t", (long long)total, (long long)e->len, ratio, cs);
  std::fprintf(f, "%8.2f\t%-16s\t%s", ds, e->name, fname);
  if (e->err) std::fputs("\tERROR", f);
  std::fputc('\n', f);
  std::fflush(f);
}

// Fills dst with the complement of src, so every byte differs from the expected one and a byte the
// decoder never writes shows up in the comparison.
void memrcpy(unsigned char *dst, const unsigned char *src, size_t n) {
  for (size_t i = 0; i < n; i++) dst[i] = (unsigned char)~src[i];
}

int memcheck(const unsigned char *in, size_t n, const unsigned char *dec, int level) {
  if (level < 2) return 0;
  for (size_t i = 0; i < n; i++) {
    if (in[i] != dec[i]) {
      std::printf("ERROR at %d:%x, %x\n", (int)i, in[i], dec[i]);
      std::fflush(stdout);
      if (level != 2) std::exit(1);
      return -1;
    }
  }
  return 0;
}

const char *basename_of(const char *path) {
  const char *p = std::strrchr(path, '\\');
  if (!p) p = std::strrchr(path, '/');
  return p ? p + 1 : path;
}

namespace {
struct freer {
  // The buffers come from calloc, so they must go back through free, not delete[].
  void operator()(void *p) const { std::free(p); }
};
struct closer {
  void operator()(FILE *f) const { std::fclose(f); }
};
typedef std::unique_ptr<unsigned char[], freer> buffer;
}  // namespace

static size_t compressed_size(size_t chunk) {
  double o = (double)chunk * fac + 10485760.0;
  // Written as a negation so that a NaN also becomes 0. With fac 1.3, a chunk of 1000000 bytes
  // gets 1300000 + 10485760 = 11785760.
  if (!(o >= 0)) o = 0;
  if (o > 4611686018427387904.0) o = 4611686018427387904.0;  // beyond any heap: malloc fails
  return (size_t)o;
}

static buffer alloc(size_t size, size_t chunk) {
  buffer b((unsigned char *)std::calloc(size, 1));
  if (!b) die("malloc err=%u", (unsigned)chunk);
  return b;
}

int64_t plugfile(plugstat *e, const char *path, uint64_t limit, const int *tids, int tcount) {
  struct stat st;
  if (stat(path, &st) != 0) {
    std::perror(path);
    die("open error '%s'", path);
  }
  // Tested before the open, since opening a pipe for reading would wait for a writer.
  if (!S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "%s: %s\n", path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    die("open error '%s'", path);
  }
  std::unique_ptr<FILE, closer> f(std::fopen(path, "rb"));
  if (!f) {
    std::perror(path);
    die("open error '%s'", path);
  }
  const char *fname = basename_of(path);
  if (verbose) std::printf("'%s'\n", fname);

  fseeko(f.get(), 0, SEEK_END);
  off_t size = ftello(f.get());
  fseeko(f.get(), 0, SEEK_SET);
  if (size < 0) size = 0;
  uint64_t n = (uint64_t)size < limit ? (uint64_t)size : limit;
  // A chunk is at most 1 GiB, so its length fits the int that the codec calls take.
  size_t chunk = n < (1u << 30) ? (size_t)n : (size_t)1 << 30;
  size_t outsize = compressed_size(chunk);
  if (tcount > TRANSFORM_MAX) tcount = TRANSFORM_MAX;

  // Transforms put their output over the input and run their inverses through the
  // compressed buffer, so with transforms every buffer holds a whole stream.
  size_t plain = chunk + 4096;
  // A small fac can make the coded size less than the plain one, so the larger of the two is
  // taken.
  size_t wide = outsize + 4096 > plain ? outsize + 4096 : plain;
  buffer in = alloc(tcount ? wide : plain, chunk);
  buffer out = alloc(tcount ? wide : outsize, chunk);
  buffer decbuf;
  unsigned char *dec = in.get();
  if (cmp || tcount) {
    decbuf = alloc(tcount ? wide : plain, chunk);
    dec = decbuf.get();
  }

  codini(chunk);
  e->len = 0;
  e->tc = e->td = 0;
  int64_t total = 0;
  bool printed = false;

  while ((uint64_t)total < n) {
    uint64_t want = n - (uint64_t)total < chunk ? n - (uint64_t)total : chunk;
    size_t r = std::fread(in.get(), 1, (size_t)want, f.get());
    if (r == 0) break;
    total += (int64_t)r;
    size_t cur = r;

    // Forward transforms; each applied one records the length it was given.
    int applied = 0;
    int tid[TRANSFORM_MAX];
    size_t tlen[TRANSFORM_MAX];
    double t_tx = 0;
    for (int i = 0; i < tcount; i++) {
      size_t v = becomp(in.get(), cur, dec, outsize, e->blksize, tids[i]);
      // A transform that fails is left out: in and cur stay as they were, and the inverse loop
      // never sees it.
      if (!v) continue;
      std::memcpy(in.get(), dec, v);
      tid[applied] = tids[i];
      tlen[applied] = cur;
      applied++;
      cur = v;
      if (tincx) t_tx = (double)tm_tm / tm_rm;
    }

    // in may hold a transformed stream longer or shorter than what was read; the larger length
    // covers both.
    size_t fill = r > cur ? r : cur;
    memrcpy(out.get(), in.get(), fill < outsize ? fill : outsize);
    size_t c = becomp(in.get(), cur, out.get(), outsize, e->blksize, e->id);
    if (tm_Repc > 1) cooldown();
    if (c == 0) {
      // A failed codec call: no time and nothing to decode; the chunk counts as stored as it is.
      if (!e->err) e->err = 1;
      e->len += r;
    } else {
      e->len += c;
      // Must come before bedecomp, which overwrites tm_tm and tm_rm.
      e->tc += (double)tm_tm / tm_rm + t_tx;
      if (cmp) {
        memrcpy(dec, in.get(), fill);
        bedecomp(out.get(), c, dec, cur, e->blksize, e->id);
        double t_d = (double)tm_tm / tm_rm;
        // in holds the transformed data at this point, so it is compared with the codec's own
        // output, before the inverses reuse dec as working space.
        if (cmp > 1 && cur && memcheck(in.get(), cur, dec, cmp)) e->err = 2;
        // Inverse transforms, last first, each from its own stream and length.
        unsigned char *src = dec, *dst = out.get();
        size_t slen = cur;
        double t_ix = 0;
        // If two transforms took 1000 bytes to 900 and then 850, the first round turns 850 into
        // 900 and the second 900 into 1000. Swapping src and dst feeds each result to the next
        // inverse.
        for (int k = applied - 1; k >= 0; k--) {
          bedecomp(src, slen, dst, tlen[k], e->blksize, tid[k]);
          if (tincx) t_ix = (double)tm_tm / tm_rm;
          slen = tlen[k];
          unsigned char *t = src;
          src = dst;
          dst = t;
        }
        e->td += t_d + t_ix;
      }
    }
    // A file that fits one read is reported here; otherwise the sums are printed once after the
    // loop, and an empty file prints no line.
    if ((uint64_t)r == n) {
      plugprt(e, total, stdout, fname);
      printed = true;
    }
  }
  if (!printed && total > 0) plugprt(e, total, stdout, fname);

  codexit();
  return total;
}
