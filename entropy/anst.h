#pragma once
// Internal block size of the VexaANX, VexaANXX and VexaANS entries (-X).
extern int seg_anx;
