#pragma once
// Decoders of the VexaRC and VexaAC range coders and their rowless variants.
// Each decodes outlen bytes and returns the input bytes it read. A decoder reads
// up to one 32-bit word past the encoded data: the input must extend that far.
// On a damaged stream the output stays within out[0..outlen), and the input read
// is bounded by outlen: at most 8 + 10 * outlen bytes (VexaRC), 8 + 3 * outlen
// (VexaAC byte and id 111), 8 + 20 * outlen (id 116).

int vexaacbdec(const unsigned char* in, unsigned char* out, int outlen);  // VexaRC o0
int vexaacldec(const unsigned char* in, unsigned char* out, int outlen);  // VexaRC o1
int vexaacadec(const unsigned char* in, unsigned char* out, int outlen);  // VexaAC byte
int vexaacdec(const unsigned char* in, unsigned char* out, int outlen);   // id 111
int vexaacgdec(const unsigned char* in, unsigned char* out, int outlen);  // id 116

// Stubs: return 31 touching nothing; return nothing; return 0.
int vexaacddec(const unsigned char* in, unsigned char* out, int outlen);
void vexaacvdec(const unsigned char* in, unsigned char* out, int outlen);
int vexaacxdec(const unsigned char* in, unsigned char* out, int outlen);
int vexaandec(const unsigned char* in, unsigned char* out, int outlen);
