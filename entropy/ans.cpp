#include "ans.h"

// Placeholders: no kernel to select yet.
void anscset(int) {}
void ansdset(int) {}
