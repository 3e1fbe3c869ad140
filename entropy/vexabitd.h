#pragma once
// Readers of the layouts of vexabitc: each writes n bytes and returns 0, or -1 when the
// layout proves damaged (a bad marker bit, a code-length header that is no complete
// code of at most 12 bits). They load 64-bit windows: the forward readers may read up to
// 8 bytes past the layout's end, the backward ones up to 8 bytes below its start (on a
// damaged layout, as far as 12 bits a byte take them beyond the header).

int bytedec(const unsigned char *in, unsigned char *out, int n);
int bitbldec(const unsigned char *in, unsigned char *out, int n);
int bitldec(const unsigned char *in, unsigned char *out, int n);
int bitrldec(const unsigned char *in, unsigned char *out, int n);
int bithldec(const unsigned char *in, unsigned char *out, int n);
int bitrhdec(const unsigned char *in, unsigned char *out, int n);
// An LSB-first 12-bit lookup over an all-zero table: n zero bytes.
int bithsdec(const unsigned char *in, unsigned char *out, int n);
int bitdec(const unsigned char *in, unsigned char *out, int n);  // stub; returns 0

// Backward layouts are read from their end (one past their last byte) downwards.
int bitbrdec(const unsigned char *end, unsigned char *out, int n);
int bithrdec(const unsigned char *end, unsigned char *out, int n);
