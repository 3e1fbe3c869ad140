#include "mem.h"

// Placeholder until the memory pool lands.
void mpstart(unsigned) {}
