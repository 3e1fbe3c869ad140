#include "outstand.h"

// No stand-in row is wired yet: every call fails and writes nothing.
int standcomp(unsigned char *, int, unsigned char *, int, int) { return 0; }
int standdecomp(unsigned char *, int, unsigned char *, int, int) { return 0; }
int standini(size_t) { return 1; }
void standexit() {}
