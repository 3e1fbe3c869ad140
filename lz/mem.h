#pragma once
// Process-wide set-up of the LZ family's memory pool; bit e of flags withholds arena e.
void mpstart(unsigned flags);
