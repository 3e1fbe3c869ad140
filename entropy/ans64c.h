#pragma once
// Fills the 64-bit reciprocal table of the VexaANS encoder once.
void div64init();
