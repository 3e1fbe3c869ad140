// Tavolin: compresses FILE into FILE.Tavolin, or restores FILE.Tavolin.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "Tavolin_Pellux.h"

static const char kExt[] = ".Tavolin";
static const uint64_t kMiB = 1u << 20;
// The banner's limit: the restore buffer holds 1711 MiB and its slack.
static const uint64_t kMaxFile = 1711 * kMiB;
static const uint64_t kRestoreCap = 1711 * kMiB + 512;
static const uint64_t kSlack = 512;

// clock() counts processor time, not wall time; multiplying before dividing keeps the
// milliseconds.
static uint64_t clock_ms() { return (uint64_t)clock() * 1000 / CLOCKS_PER_SEC; }

// Starts the timed span on a clock edge.
static uint64_t clock_edge() {
  uint64_t t0 = clock_ms(), t;
  // Spinning is what moves this clock forward: a sleep would use no processor time and might never
  // end the loop.
  while ((t = clock_ms()) == t0) {
  }
  return t;
}

// The format must hold exactly one %s. The result is the exit status, so main can return the call
// directly.
static int fail(const char *format, const char *name) {
  printf(format, name);
  fflush(stdout);
  return 13;
}

// The temporary file being written, removed when the program is interrupted.
static const char *volatile pending_tmp = nullptr;

// After removing the file, the default action is restored and the signal raised again, so the
// process still ends by that signal and its parent can tell.
static void drop_pending(int sig) {
  const char *tmp = pending_tmp;
  if (tmp) unlink(tmp);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Holds back SIGINT and SIGTERM while the temporary file changes hands.
static void hold_signals(bool hold) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Writes the output beside its final name and renames it into place, so a
// failed or interrupted write never leaves a truncated file or harms an
// existing one.
static bool write_output(const std::string &name, const uint8_t *data, uint64_t len) {
  // Restoring a file named just ".Tavolin" gives an empty name, and "dir/.Tavolin" gives "dir/";
  // neither can be written.
  if (name.empty() || name.back() == '/') return false;
  size_t slash = name.rfind('/');
  // The temporary file shares the target's directory because rename cannot cross file systems:
  // "a/b.txt" is written through "a/.Tavolin-XXXXXX".
  std::string tmp = (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + ".Tavolin-XXXXXX";
  signal(SIGINT, drop_pending);
  signal(SIGTERM, drop_pending);
  // A signal between creating the file and recording its path would leave the file behind; held
  // back, it arrives once drop_pending can see the path.
  hold_signals(true);
  int fd = mkstemp(&tmp[0]);
  if (fd >= 0) pending_tmp = tmp.c_str();
  hold_signals(false);
  if (fd < 0) return false;
  // umask can only be read by setting it, hence the two calls. mkstemp creates a private file, so
  // the usual mode is put back: a mask of 022 gives 0644.
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  FILE *f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    ok = false;
  } else {
    if (ok && len > 0) ok = fwrite(data, 1, len, f) == len;
    // Buffered bytes may reach the disk only at this point, so a full disk can first show here.
    if (fclose(f) != 0) ok = false;
  }
  // pending_tmp points into tmp, so it must be null again before tmp is destroyed on return.
  hold_signals(true);
  if (ok) ok = rename(tmp.c_str(), name.c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  pending_tmp = nullptr;
  hold_signals(false);
  return ok;
}

int main(int argc, char **argv) {
  printf("Tavolin 'Pellux', written by Orvik\n");
  printf("Note: This compile can handle files up to 1711MB.\n");
  if (argc < 2) {
    printf("Usage: Tavolin filename\n");
    return 13;
  }
  // Exactly one extra argument, whatever its text, repeats the decoding 64 times for a steadier
  // timing; compression ignores it.
  int reps = argc == 3 ? 64 : 1;
  const char *name = argv[1];
  FILE *f = fopen(name, "rb");
  if (!f) return fail("Tavolin: Can't open '%s' file.\n", name);
  struct stat sb;
  if (fstat(fileno(f), &sb) != 0 || !S_ISREG(sb.st_mode)) {
    fclose(f);
    return fail("Tavolin: '%s' is not a regular file.\n", name);
  }
  int64_t pos = -1;
  if (fseeko(f, 0, SEEK_END) == 0) pos = (int64_t)ftello(f);
  if (pos < 0 || fseeko(f, 0, SEEK_SET) != 0) {
    fclose(f);
    return fail("Tavolin: Can't read '%s' file.\n", name);
  }
  uint64_t size = (uint64_t)pos;
  size_t namelen = strlen(name);
  size_t extlen = sizeof(kExt) - 1;
  bool restore = namelen >= extlen && memcmp(name + namelen - extlen, kExt, extlen) == 0;
  // A restore reads at most the stream of the largest file it can produce.
  uint64_t limit = restore ? CompressBound(kMaxFile) : kMaxFile;
  // Either limit also keeps the sizes within the int casts below: 1711 MiB is 1,794,113,536 bytes,
  // and its bound about 1.91 billion.
  if (size > limit) {
    fclose(f);
    return fail("Tavolin: '%s' file is too large.\n", name);
  }

  uint8_t *in = (uint8_t *)malloc(size + kSlack);
  // Compression gets the input size, the slack and the larger of 32 MiB and the bound's growth of
  // one byte in 15. The growth takes over above 480 MiB.
  uint64_t outcap = restore ? kRestoreCap : size + kSlack + (CompressBound(size) > size + 33554432 ? CompressBound(size) - size : 33554432);
  uint8_t *out = in ? (uint8_t *)malloc(outcap) : nullptr;
  if (!in || !out) {
    free(in);
    fclose(f);
    printf("Tavolin: Out of memory.\n");
    return 13;
  }
  memset(in + size, 0, kSlack);
  // An empty file skips fread; otherwise a short count, as from a file that shrank after it was
  // measured, counts as a failure.
  bool read_ok = size == 0 || fread(in, 1, size, f) == size;
  if (fclose(f) != 0) read_ok = false;
  if (!read_ok) {
    free(in);
    free(out);
    return fail("Tavolin: Can't read '%s' file.\n", name);
  }

  uint64_t n;
  std::string outname;
  if (!restore) {
    printf("Compressing %d bytes ...\n", (int)size);
    fflush(stdout);
    uint64_t start = clock_edge();
    n = Compress(out, in, (uint32_t)size, nullptr, stdout);
    uint64_t end = clock_ms();
    // Adding 1 to the span keeps the divisor above zero when both clock readings fall in the same
    // millisecond.
    printf("RAM-to-RAM performance: %d bytes/s.\n",
           (int)(uint64_t)((float)size * 1000 / (float)(end - start + 1)));
    outname = std::string(name) + kExt;
    printf("Compressed to %d bytes.\n", (int)n);
  } else {
    printf("Decompressing %d bytes ...\n", (int)size);
    fflush(stdout);
    uint64_t start = clock_edge();
    int64_t r = 0;
    // The restored file stays within the limit that compression accepts.
    for (int k = 0; k < reps; k++) {
      // Each pass decodes the same input over the same output, so repeating changes only the time
      // taken.
      r = Decompress(out, in, size, kMaxFile);
      if (r < 0) break;
    }
    uint64_t end = clock_ms();
    outname = std::string(name, namelen - extlen);
    if (r < 0) {
      free(in);
      free(out);
      if (r == TAVOLIN_TOO_LARGE) return fail("Tavolin: '%s' file is too large.\n", outname.c_str());
      return fail("Tavolin: Damaged '%s' file.\n", name);
    }
    n = (uint64_t)r;
    printf("RAM-to-RAM performance: %d MB/s.\n",
           (int)(((uint64_t)((float)(1000 * n) / (float)(end - start + 1)) >> 20) * reps));
    printf("Compression Ratio (bigger-the-better): %.2f:1\n", (double)((float)n / (float)size));
  }
  fflush(stdout);
  bool ok = write_output(outname, out, n);
  free(in);
  free(out);
  if (!ok) return fail("Tavolin: Can't write '%s' file.\n", outname.c_str());
  return 0;
}
