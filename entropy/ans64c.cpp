#include "ans64c.h"

// Placeholder until the VexaANS coder lands.
void div64init() {}
