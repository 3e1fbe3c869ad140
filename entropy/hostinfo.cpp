#include "hostinfo.h"

// Until the vector kernels exist, report the portable level.
int cpuprop() { return 0; }
