// The ripper's command line, its 128 passes and the run's totals.
#pragma once
#include <cstdint>

// Decimal value of a size argument: leading white space and a sign allowed,
// digits up to the first other character, saturating at the 64-bit limits.
int64_t parse_size_argument(const char *text);

// Store method from the tree-method letter: 'Y' memory, 'Z' swap file
// (either case), 0 for any other letter.
char tree_method(char letter);

// The whole program: returns the exit status (0, 1 or 13).
int rip_main(int argc, char **argv);
