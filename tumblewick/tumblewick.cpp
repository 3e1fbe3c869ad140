// Tumblewick_BBhex: rips every distinct run of BB bytes of a list of files.
#include "ripdrive.h"

int main(int argc, char **argv) { return rip_main(argc, argv); }
