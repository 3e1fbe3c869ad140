#include "anst.h"

int seg_anx = 12288;
