// The verbosity setting belongs to the program's entry; this stands in for it
// until that unit is linked, and gives way to it then.
__attribute__((weak)) int verbose = 0;
