#pragma once
// A byte-oriented LZSS codec: groups of a flag byte and up to 8 items, each a
// literal byte or a 3-byte match (length 3 to 66, distance 1 to 262144), in
// independent segments of 32 MiB of input.

// Returns the stream length: 0 for an empty input, -1 when the work memory
// (about 600 MiB for a full segment) cannot be had. depthflag non-zero lets a
// position try 16383 further candidates along its chain, zero 3. out must hold
// inlen + inlen / 8 + 8 bytes per segment.
int lzss_encode(const unsigned char *in, int inlen, unsigned char *out, int depthflag);

// Decodes exactly outlen bytes from the inlen stream bytes; returns outlen, or
// -1 when the stream is damaged (a distance past the bytes of its segment, an
// item past the segment or the input). Nothing outside the buffers is touched.
int lzss_decode(const unsigned char *in, int inlen, unsigned char *out, int outlen);
