#include "outcodecs.h"

// No outside row is wired yet: every call fails and writes nothing.
int outcomp(unsigned char *, int, unsigned char *, int, int) { return 0; }
int outdecomp(unsigned char *, int, unsigned char *, int, int) { return 0; }
int outini(size_t) { return 1; }
void outexit() {}
