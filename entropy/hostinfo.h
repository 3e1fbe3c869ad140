#pragma once
// Instruction-set level of this processor (0 none .. 8 AVX2), probed once.
int cpuprop();
