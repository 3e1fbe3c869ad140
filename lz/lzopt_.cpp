/*
 * Holds the parser's log price tables, all zero until logtabini fills them, and its two reports,
 * of which only optfatal ends the process.
 */
#include "lzopt_.h"

#include <cmath>

int prunelen = 512;
uint16_t logtab[129];
uint16_t logtaba[2049];

void logtabini() {
  // Zero has no logarithm, so its slot is set by hand: 768 is 6 bits, below the 7 of slot 1.
  logtab[0] = 768;
  for (int i = 1; i <= 128; i++) logtab[i] = (uint16_t)((std::log(128.0) - std::log((double)i)) * (128 / std::log(2.0)));
  logtaba[0] = 0;
  for (int i = 1; i <= 2048; i++) logtaba[i] = (uint16_t)(std::log((double)i) * (1024 / std::log(2.0)));
}

void optfatal(const char *fn, long off, long pos) {
  std::fprintf(stderr, "%s:%s:%d:", "../dev/lz/lzopt_", fn, 223);
  std::fprintf(stderr, "Fatal error ofs=%d,%d ", (int)off, (int)pos);
  std::fflush(stderr);
  std::exit(-1);
}

// Returns, so the scan skips this candidate and goes on.
void optbadcand(long off, long pos) {
  std::printf("F[%d,%d] ", (int)off, (int)pos);
}
