#include "Tavolin_Pellux.h"

#include <cinttypes>
#include <cstring>

#include "fleetscan.h"
#include "le.h"
#include "window_index.h"

int tavolin_scan_windows = 0;
uint64_t tavolin_index_memory = 0;

// Decoder slack: a literal run is copied as two 8-byte moves and a match as
// three, so up to 15 bytes past a run and 20 past a short match are written
// and overwritten by the next token. Near the ends of the buffers, and for
// matches closer than 8 bytes, the exact copies run instead.
int64_t Decompress(uint8_t *out, const uint8_t *in, uint64_t inlen, uint64_t outcap) {
  uint64_t ip = 0, op = 0;
  while (ip < inlen) {
    uint64_t left = inlen - ip;
    uint32_t w;
    if (left >= 4) {
      w = load32le(in + ip);
    } else {
      w = 0;
      for (uint64_t k = 0; k < left; k++) w |= (uint32_t)in[ip + k] << (8 * k);
    }
    uint32_t c = w & 15;
    if (c == 0) {
      uint32_t N = (w >> 4) & 15;
      if (left - 1 < N) return TAVOLIN_DAMAGED;
      if (outcap - op < N) return TAVOLIN_TOO_LARGE;
      if (left >= 17 && outcap - op >= 16) {
        move8(out + op, in + ip + 1);
        move8(out + op + 8, in + ip + 9);
      } else {
        memcpy(out + op, in + ip + 1, N);
      }
      ip += N + 1;
      op += N;
      continue;
    }
    uint32_t len;
    if ((w & 3) == 0) {
      len = 24;
      w |= c >> 2;
    } else {
      len = c + 3;
    }
    uint32_t t = (w & 3) + 1;
    if (left < t) return TAVOLIN_DAMAGED;
    uint32_t v = t == 4 ? w : w & ((1u << (8 * t)) - 1);
    uint32_t d = v >> 4;
    if (d == 0 || d > op) return TAVOLIN_DAMAGED;
    if (outcap - op < len) return TAVOLIN_TOO_LARGE;
    uint8_t *dst = out + op;
    const uint8_t *src = dst - d;
    if (d >= 8 && outcap - op >= 24) {
      move8(dst, src);
      move8(dst + 8, src + 8);
      move8(dst + 16, src + 16);
    } else {
      // A match closer than 8 bytes repeats its last d bytes.
      for (uint32_t k = 0; k < len; k++) dst[k] = src[k];
    }
    ip += t;
    op += len;
  }
  return (int64_t)op;
}

uint64_t CompressBound(uint64_t n) { return n + (n + 14) / 15; }

static const char *const kSpinner[4] = {"|", "/", "-", "\\"};

struct Encoder {
  uint8_t *out;
  uint32_t op;         // output bytes so far, a reserved run header included
  uint32_t run_head;   // position of the open run's header byte
  uint32_t run_count;  // literals in the open run, 0 when none is open
  uint32_t n;
  uint32_t last16;
  int spin;
  FILE *console;
  CompressStats st;
};

static void progress(Encoder *e, uint32_t q) {
  if ((q & 0xFFFF) < e->last16) {
    if (e->console) {
      int pct = (int)((float)(q + 1) * 100 / (float)((uint64_t)e->n + 1));
      fprintf(e->console, "%s; Each rotation means 64KB are encoded; Done %d%%; Compression Ratio: %.2f:1  \r",
              kSpinner[e->spin], pct, (double)((float)q / (float)e->op));
      fflush(e->console);
    }
    e->spin = (e->spin + 1) & 3;
  }
  e->last16 = q & 0xFFFF;
}

static void emit_literal(Encoder *e, uint8_t byte, uint32_t i) {
  if (e->run_count == 0) {
    e->run_head = e->op++;
    e->run_count = 1;
  } else if (e->run_count == 15) {
    e->st.NumberOfFullLiterals++;
    e->out[e->run_head] = 0xF0;
    e->run_head = e->op++;
    e->run_count = 1;
  } else {
    e->run_count++;
  }
  e->out[e->op++] = byte;
  progress(e, i + 1);
}

static void emit_match(Encoder *e, uint32_t t, uint32_t token, uint32_t L, uint32_t j) {
  if (e->run_count) {
    e->out[e->run_head] = (uint8_t)(e->run_count << 4);
    e->run_count = 0;
  }
  uint32_t kind = L == 24 ? 4 : (L - t - 2) / 4;
  e->st.matches[t - 2][kind]++;
  for (uint32_t k = 0; k < t; k++) e->out[e->op++] = (uint8_t)(token >> (8 * k));
  progress(e, j + L);
}

// No window reaches back more than 536,870,911 bytes.
static const uint8_t *lower_bound_at(const uint8_t *in, uint32_t j) {
  return j <= 536870910u ? in : in + (j - 536870911u);
}

// MemAvailable of /proc/meminfo in bytes; unlimited when it cannot be read.
static uint64_t available_memory() {
  uint64_t kb = UINT64_MAX / 1024;
  FILE *f = fopen("/proc/meminfo", "r");
  if (!f) return UINT64_MAX;
  char line[256];
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "MemAvailable: %" SCNu64 " kB", &kb) == 1) break;
  fclose(f);
  return kb * 1024;
}

uint32_t Compress(uint8_t *out, const uint8_t *in, uint32_t n, CompressStats *stats, FILE *console) {
  Encoder e;
  memset(&e, 0, sizeof(e));
  e.out = out;
  e.n = n;
  e.console = console;
  // The index covers base .. base + span and serves the positions below
  // covered; past them it is built again further on, its base reaching as
  // far back as the widest window. The whole input is indexed at once when
  // memory allows; without room for one piece beyond the widest window the
  // windows are scanned: slower, and the same stream.
  WindowIndex ix;
  memset(&ix, 0, sizeof(ix));
  bool indexed = !tavolin_scan_windows && n > 0;
  uint32_t span = n, covered = 0;
  if (indexed) {
    uint64_t avail = tavolin_index_memory ? tavolin_index_memory : available_memory();
    // The output is written as it goes: leave room for it.
    uint64_t room = avail > CompressBound(n) ? (avail - CompressBound(n)) / 10 * 9 : 0;
    if (WindowIndexMemory(n) > room) {
      span = (uint32_t)(room / 10 < n ? room / 10 : n);
      while (span > 0 && WindowIndexMemory(span) > room) span -= span / 64 + 1;
      indexed = span >= kWindowReach[3] + 34 + (1u << 24);
    }
  }
  auto search = [&](uint32_t j, uint32_t *t, uint32_t *token, uint32_t *L, int steps) {
    const uint8_t *cur = in + j;
    if (indexed && j >= covered) {
      uint32_t base, len;
      WindowIndexPiece(j, n, span, &base, &len, &covered);
      WindowIndexFree(&ix);
      indexed = WindowIndexBuild(&ix, in + base, len);
    }
    if (indexed)
      WindowIndexSearch(&ix, t, token, L, lower_bound_at(in, j), cur, steps);
    else
      SearchIntoSlidingWindow(t, token, L, lower_bound_at(in, j), cur, cur, cur + 33);
  };
  // lazy_steps[q]: the steps up to the last whose length per token byte is
  // above q.
  int lazy_steps[14] = {0};
  for (int q = 0; q < 14; q++)
    for (int k = 0; k < 30; k++)
      if (kSearchSteps[k].L / kSearchSteps[k].t > q) lazy_steps[q] = k + 1;
  uint32_t i = 0;
  while (i < n) {
    uint32_t t1 = 0, tok1 = 0, L1 = 0;
    if ((uint64_t)i + 33 < n) search(i, &t1, &tok1, &L1, 30);
    if (t1 == 0) {
      emit_literal(&e, in[i], i);
      i++;
      continue;
    }
    if ((uint64_t)i + 34 < n) {
      uint32_t t2 = 0, tok2 = 0, L2 = 0;
      // Only a first hit of more length per token byte than L1 / t1 + 1
      // matters: steps past the last that could give one are not tried.
      int steps = lazy_steps[L1 / t1 + 1];
      if (steps) search(i + 1, &t2, &tok2, &L2, steps);
      if (t2 && L1 / t1 + 1 < L2 / t2) {
        e.st.NumberOfFlushLiteralsHeuristic++;
        emit_literal(&e, in[i], i);
        emit_match(&e, t2, tok2, L2, i + 1);
        i += 1 + L2;
        continue;
      }
    }
    emit_match(&e, t1, tok1, L1, i);
    i += L1;
  }
  if (e.run_count) e.out[e.run_head] = (uint8_t)(e.run_count << 4);
  WindowIndexFree(&ix);

  if (console) {
    fprintf(console, "%s; Each rotation means 64KB are encoded; Done %d%%; Compression Ratio: %.2f:1  \n",
            kSpinner[e.spin], 100, (double)((float)n / (float)e.op));
    fprintf(console, "NumberOfFullLiterals (lower-the-better): %d\n", (int)e.st.NumberOfFullLiterals);
    fprintf(console, "NumberOfFlushLiteralsHeuristic (bigger-the-better): %d\n",
            (int)e.st.NumberOfFlushLiteralsHeuristic);
    fprintf(console, "Legend: WindowSizes: 1/2/3/4=Tiny/Short/Medium/Long\n");
    static const struct {
      const char *format;
      int len, t;
    } kLines[15] = {
        {"NumberOf(Tiny)Matches[Short]Window (%d)[%d]: %d\n", 4, 2},
        {"NumberOf(Short)Matches[Short]Window (%d)[%d]: %d\n", 8, 2},
        {"NumberOf(Medium)Matches[Short]Window (%d)[%d]: %d\n", 12, 2},
        {"NumberOf(Long)Matches[Short]Window (%d)[%d]: %d\n", 16, 2},
        {"NumberOf(MaxLong)Matches[Short]Window (%d)[%d]: %d\n", 24, 2},
        {"NumberOf(Tiny)Matches[Medium]Window (%d)[%d]: %d\n", 5, 3},
        {"NumberOf(Short)Matches[Medium]Window (%d)[%d]: %d\n", 9, 3},
        {"NumberOf(Medium)Matches[Medium]Window (%d)[%d]: %d\n", 13, 3},
        {"NumberOf(Long)Matches[Medium]Window (%d)[%d]: %d\n", 17, 3},
        {"NumberOf(MaxLong)Matches[Medium]Window (%d)[%d]: %d\n", 24, 3},
        {"NumberOf(Tiny)Matches[Long]Window (%d)[%d]: %d\n", 6, 4},
        {"NumberOf(Short)Matches[Long]Window (%d)[%d]: %d\n", 10, 4},
        {"NumberOf(Medium)Matches[Long]Window (%d)[%d]: %d\n", 14, 4},
        {"NumberOf(Long)Matches[Long]Window (%d)[%d]: %d\n", 18, 4},
        {"NumberOf(MaxLong)Matches[Long]Window (%d)[%d]: %d\n", 24, 4},
    };
    for (int k = 0; k < 15; k++)
      fprintf(console, kLines[k].format, kLines[k].len, kLines[k].t, (int)e.st.matches[k / 5][k % 5]);
    fflush(console);
  }
  if (stats) *stats = e.st;
  return e.op;
}
