/*
 * Hands the command line to ravelmain and exits with its result.
 */
#include "ravelmark.h"

int main(int argc, char **argv) { return ravelmain(argc, argv); }
