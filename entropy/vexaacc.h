#pragma once
// Encoders of the VexaRC and VexaAC range coders and their rowless variants.
// Each codes inlen bytes and returns the bytes written, a multiple of 4. The plain
// entries have no output bound: the caller gives room (up to about 9 bits per
// input bit for data the model mispredicts).

// VexaRC o0: bitwise, contexts on the binary tree of the byte.
int vexaacbenc(const unsigned char* in, int inlen, unsigned char* out);
// VexaRC o1: two nibbles per byte, contexts from the 12 preceding bits.
int vexaaclenc(const unsigned char* in, int inlen, unsigned char* out);
// VexaAC byte: adaptive order-0 multi-symbol coder.
int vexaacaenc(const unsigned char* in, int inlen, unsigned char* out);
// Adaptive coder with periodically rebuilt cumulative tables.
int vexaacenc(const unsigned char* in, int inlen, unsigned char* out);
// Binarised adaptive coder; ends the process ("overflow") when its output passes inlen.
int vexaacgenc(const unsigned char* in, int inlen, unsigned char* out);

// Bounded forms of the five coders above: the same streams, written only inside
// [out, outend), with the 4 bytes its decoder reads past the stream inside it as
// well; 0 when stream and word do not fit there. The binarised coder keeps its
// overflow stop while its words fit.
int vexaacbenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend);
int vexaaclenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend);
int vexaacaenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend);
int vexaacenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend);
int vexaacgenc_(const unsigned char* in, int inlen, unsigned char* out, unsigned char* outend);

// Stubs: return 31 touching nothing; return nothing; return 0.
int vexaacdenc(const unsigned char* in, int inlen, unsigned char* out);
void vexaacvenc(const unsigned char* in, int inlen, unsigned char* out);
int vexaacxenc(const unsigned char* in, int inlen, unsigned char* out);
void vexaacini();
int vexaanenc(const unsigned char* in, int inlen, unsigned char* out);
