#pragma once
// Decoders of the VexaRC and VexaAC range coders and their rowless variants.
// Each decodes outlen bytes from the inlen-byte stream at in and returns the stream
// bytes it read, or -1 when the stream ran out (a damaged or cut stream): it then
// stops there. Nothing is read outside in[0..inlen) or written outside out[0..outlen).
// A sound stream may need one word past its encoded data; the decoder takes it as 0.

int vexaacbdec(const unsigned char* in, int inlen, unsigned char* out, int outlen);  // VexaRC o0
int vexaacldec(const unsigned char* in, int inlen, unsigned char* out, int outlen);  // VexaRC o1
int vexaacadec(const unsigned char* in, int inlen, unsigned char* out, int outlen);  // VexaAC byte
int vexaacdec(const unsigned char* in, int inlen, unsigned char* out, int outlen);   // id 111
int vexaacgdec(const unsigned char* in, int inlen, unsigned char* out, int outlen);  // id 116

// Stubs: return 31 touching nothing; return nothing; return 0.
int vexaacddec(const unsigned char* in, unsigned char* out, int outlen);
void vexaacvdec(const unsigned char* in, unsigned char* out, int outlen);
int vexaacxdec(const unsigned char* in, unsigned char* out, int outlen);
int vexaandec(const unsigned char* in, unsigned char* out, int outlen);
