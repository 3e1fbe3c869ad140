#include "bebench.h"

// Placeholder until the builder lands.
void bebuild(char **, int, int, const char *) {}
