/*
 * Holds the table of codec rows and routes each block to its codec by row id. codcomp and
 * coddecomp serve the copy rows and the LzVexa, VexaHF, rANS and range coder rows directly, and
 * hand other ids to outcomp and outdecomp. Both must be given the same id for a block, because the
 * id is what selects the decoder. codini has to run before rows that keep per-file state, and
 * codexit releases that state. The listing functions walk the table up to its -1 entry and cut the
 * version, name and remaining text out of the tab-separated info strings.
 */
#include "plugins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <lz4.h>
#include <zstd.h>

#include "density.h"

#include "anst.h"
#include "anst64.h"
#include "lz8c.h"
#include "lz8d.h"
#include "lzbd.h"
#include "lzhd.h"
#include "lzrc.h"
#include "lzrd.h"
#include "mhc.h"
#include "mhd.h"
#include "outcodecs.h"
#include "ravelmark.h"
#include "vexaacc.h"
#include "vexaacd.h"

// Home page of the rows served by this project's own stand-ins for libraries Debian lacks.
#define STANDIN "stand-in layer, see README"

// Info strings are tab-separated: version, name, home page, licence. plugsprtv and codver split at
// the tabs, so an empty field still needs its tab, as in this one with neither page nor licence.
#define I_LZVEXA "1.3\tLzVexa\t\t"
#define I_BCM "1.0\tbcm\t" STANDIN "\tPublic Domain"
#define I_VEXAHF "15.08\tVexaHF-Huffmann Coding\t\t"
#define I_VEXAANX "1.2\tVexaANX-Asymmetric Numeral Systems\t\t"
#define I_VEXARC "1.2\tVexaRC-Range Coder\t\t"
#define I_BALZ "1.0\tbalz\t" STANDIN "\tPublic Domain"
#define I_BRIEFLZ "1.1.0\tBriefLz\t" STANDIN "\tBSD like"
#define I_BROTLI "0.2.0\tBrotli\thttps://github.com/google/brotli\tApache License"
#define I_BSC "3.1.0\tbsc\t" STANDIN "\tApache License"
#define I_BZIP2 "1.06\tBzip2\thttps://sourceware.org/bzip2/\tBSD like"
#define I_CRUSH "1.0.0\tCrush\t" STANDIN "\tPublic Domain"
// For the Density, LZ4 and ZSTD rows codver asks the library for its version, so the number
// written in these strings is not what plugsprtv prints.
#define I_DENSITY "0.12.0\tDensity\t" STANDIN "\tBSD License"
#define I_DOBOZ "14-01-14\tDoboz\t" STANDIN "\tBSD Like"
#define I_FASTLZ "0.1.0\tFastLz\t" STANDIN "\tBSD License"
#define I_GIPFELI "11.10\tGipfeli\t" STANDIN "\tApache License"
#define I_LZ4 "130\tLz4\thttps://github.com/lz4/lz4\tBSD License"
#define I_LZF "3.6\tLzF\thttp://software.schmorp.de/pkg/liblzf.html\tBSD License"
#define I_LZG "1.0.8\tLibLzg\t" STANDIN "\tBSD like"
#define I_LZHAM "1.0\tLzham\t" STANDIN "\tMIT license"
#define I_LZMA "15.09\tLzma\thttps://www.7-zip.org/sdk.html\tPublic Domain"
#define I_PITHY "2011\tPithy\t" STANDIN "\tBSD Licence"
#define I_SHRINKER "0.1/r9\tShrinker\t" STANDIN "\tBSD Licence"
#define I_SNAPPY "1.1.2/14-02\tSnappy\thttps://github.com/google/snappy\tApache License"
#define I_SNAPPYC "1.1.2/14.04\tSnappy-c\t" STANDIN "\tBSD Like"
#define I_ZLIB "1.2.8\tzlib\thttps://zlib.net\tzlib license"
#define I_ZLING "15-09\tLibzling\t" STANDIN "\tBSD License"
#define I_ZOPFLI "15-05\tZopfli\thttps://github.com/google/zopfli\tApache License"
#define I_ZSTD "15-04\tZSTD\thttps://github.com/facebook/zstd\tBSD License"
#define I_FSC "15.05\tFinite State Coder\t" STANDIN "\tApache License"
#define I_FSE "15.08\tFinite State Entropy\thttps://github.com/Cyan4973/FiniteStateEntropy\tBSD License"
#define I_FASTHF "2006\tFast HF\t" STANDIN "\tBSD like"
#define I_FASTAC "2006\tFast AC\t" STANDIN "\tBSD like"
#define I_ARITH "15.07\tStatic arithmetic coder\t" STANDIN "\tBSD License"
#define I_RANS "15.08\tStatic rANS coder\t" STANDIN "\tPublic Domain"
#define I_SUBOTIN "2000\tsubotin\t" STANDIN "\t"
#define I_ZLIBH "1.2.8\tHuffmann Coder zLib\t" STANDIN "\tBSD License"

// Row order is the order of the printed lists and does not follow the ids. Rows with the same info
// string should stay next to each other, because plugsprtv drops a repeat only when it directly
// follows its twin. The entry with id -1 must remain last, as it is what stops the loops.
const plugdef plugs[] = {
    {68, "lzvexa 10", I_LZVEXA, 0x3, 0},
    {67, "lzvexa 10.1", I_LZVEXA, 0x3, 0},
    {69, "lzvexa 11", I_LZVEXA, 0x3, 0},
    {70, "lzvexa 12", I_LZVEXA, 0x3, 0},
    {71, "lzvexa 19", I_LZVEXA, 0x10, 0},
    {73, "lzvexa 20", I_LZVEXA, 0x3, 0},
    {72, "lzvexa 20.1", I_LZVEXA, 0x3, 0},
    {74, "lzvexa 21", I_LZVEXA, 0x3, 0},
    {75, "lzvexa 22", I_LZVEXA, 0x3, 0},
    {76, "lzvexa 29", I_LZVEXA, 0x10, 0},
    {78, "lzvexa 30", I_LZVEXA, 0x3, 0},
    {77, "lzvexa 30.1", I_LZVEXA, 0x3, 0},
    {79, "lzvexa 31", I_LZVEXA, 0x3, 0},
    {80, "lzvexa 32", I_LZVEXA, 0x3, 0},
    {81, "lzvexa 39", I_LZVEXA, 0x10, 0},
    {87, "lzvexa 49", I_LZVEXA, 0x10, 0},
    {144, "bcm", I_BCM, 0, 0},
    {108, "VexaHF", I_VEXAHF, 0x40, 0},
    {131, "VexaANS", I_VEXAANX, 0, 0},
    {129, "VexaANX", I_VEXAANX, 0x40, 0},
    {130, "VexaANXX", I_VEXAANX, 0x80, 0},
    {112, "VexaAC byte", I_VEXARC, 0x40, 0},
    {113, "VexaRC o0", I_VEXARC, 0x40, 0},
    {114, "VexaRC o1", I_VEXARC, 0x80, 0},
    {142, "balz", I_BALZ, 0, 0},
    {143, "balz x", I_BALZ, 0, 0},
    {155, "brieflz", I_BRIEFLZ, 0, 0},
    {156, "brotli 0", I_BROTLI, 0, 0},
    {157, "brotli 1", I_BROTLI, 0x2, 0},
    {158, "brotli 2", I_BROTLI, 0, 0},
    {159, "brotli 3", I_BROTLI, 0, 0},
    {160, "brotli 4", I_BROTLI, 0, 0},
    {161, "brotli 5", I_BROTLI, 0x2, 0},
    {162, "brotli 6", I_BROTLI, 0, 0},
    {163, "brotli 7", I_BROTLI, 0, 0},
    {164, "brotli 8", I_BROTLI, 0, 0},
    {165, "brotli 9", I_BROTLI, 0, 0},
    {166, "brotli 10", I_BROTLI, 0, 0},
    {167, "brotli 11", I_BROTLI, 0x10, 0},
    {168, "bscst 3", I_BSC, 0, 0},
    {169, "bscst 4", I_BSC, 0, 0},
    {170, "bscst 5", I_BSC, 0, 0},
    {171, "bscst 6", I_BSC, 0, 0},
    {172, "bscst 7", I_BSC, 0, 0},
    {173, "bscst 8", I_BSC, 0, 0},
    {175, "bsc 8", I_BSC, 0, 0},
    {176, "bsc 9", I_BSC, 0, 0},
    {177, "bzip2", I_BZIP2, 0, 0},
    {179, "crush", I_CRUSH, 0, 0},
    {180, "crush f", I_CRUSH, 0, 0},
    {181, "crush x", I_CRUSH, 0, 0},
    {182, "density 1", I_DENSITY, 0, 0},
    {183, "density 2", I_DENSITY, 0x2, 0},
    {184, "density 3", I_DENSITY, 0, 0},
    {185, "doboz", I_DOBOZ, 0, 0},
    {186, "fastlz 1", I_FASTLZ, 0, 0},
    {187, "fastlz 2", I_FASTLZ, 0, 0},
    {188, "gipfeli", I_GIPFELI, 0x2, 0},
    {190, "lz4 0", I_LZ4, 0, 0},
    {191, "lz4 1", I_LZ4, 0x3, 0},
    {192, "lz4 9", I_LZ4, 0x3, 0},
    {194, "lzf vf", I_LZF, 0, 0},
    {193, "lzf uf", I_LZF, 0, 0},
    {195, "lzg 1", I_LZG, 0, 0},
    {199, "lzg 5", I_LZG, 0, 0},
    {202, "lzg 8", I_LZG, 0, 0},
    {204, "lzham 0", I_LZHAM, 0, 0},
    {205, "lzham 1", I_LZHAM, 0, 0},
    {206, "lzham 2", I_LZHAM, 0, 0},
    {207, "lzham 3", I_LZHAM, 0, 0},
    {208, "lzham 4", I_LZHAM, 0x10, 0},
    {209, "lzham 9", I_LZHAM, 0, 0},
    {212, "lzma 0", I_LZMA, 0, 0},
    {213, "lzma 1", I_LZMA, 0, 0},
    {214, "lzma 2", I_LZMA, 0, 0},
    {215, "lzma 3", I_LZMA, 0, 0},
    {216, "lzma 4", I_LZMA, 0, 0},
    {217, "lzma 5", I_LZMA, 0, 0},
    {218, "lzma 6", I_LZMA, 0, 0},
    {219, "lzma 7", I_LZMA, 0, 0},
    {220, "lzma 8", I_LZMA, 0, 0},
    {221, "lzma 9", I_LZMA, 0x10, 0},
    {244, "pithy 0", I_PITHY, 0, 0},
    {245, "pithy 1", I_PITHY, 0, 0},
    {246, "pithy 2", I_PITHY, 0, 0},
    {247, "pithy 3", I_PITHY, 0, 0},
    {248, "pithy 4", I_PITHY, 0, 0},
    {249, "pithy 5", I_PITHY, 0, 0},
    {250, "pithy 6", I_PITHY, 0, 0},
    {251, "pithy 7", I_PITHY, 0, 0},
    {252, "pithy 8", I_PITHY, 0, 0},
    {253, "pithy 9", I_PITHY, 0, 0},
    {257, "shrinker", I_SHRINKER, 0x2, 0},
    {258, "snappy", I_SNAPPY, 0x2, 0},
    {259, "snappy-c", I_SNAPPYC, 0x2, 0},
    {277, "zlib 1", I_ZLIB, 0x2, 0},
    {278, "zlib 2", I_ZLIB, 0, 0},
    {279, "zlib 3", I_ZLIB, 0, 0},
    {280, "zlib 4", I_ZLIB, 0, 0},
    {281, "zlib 5", I_ZLIB, 0, 0},
    {282, "zlib 6", I_ZLIB, 0x2, 0},
    {283, "zlib 7", I_ZLIB, 0, 0},
    {284, "zlib 8", I_ZLIB, 0, 0},
    {285, "zlib 9", I_ZLIB, 0x2, 0},
    {286, "zling 0", I_ZLING, 0, 0},
    {287, "zling 1", I_ZLING, 0, 0},
    {288, "zling 2", I_ZLING, 0, 0},
    {289, "zling 3", I_ZLING, 0, 0},
    {290, "zling 4", I_ZLING, 0, 0},
    {291, "zopfli", I_ZOPFLI, 0x10, 0},
    {292, "zstd", I_ZSTD, 0x2, 0},
    {301, "memcpy", "", 0, 0},
    {300, "libmemcpy", "", 0, 0},
    {297, "fsc", I_FSC, 0x140, 0},
    {298, "fse", I_FSE, 0x140, 0},
    {299, "fsehuf", I_FSE, 0x240, 0},
    {296, "FastHF", I_FASTHF, 0x40, 0},
    {295, "FastAC", I_FASTAC, 0x40, 0},
    {294, "arith_static", I_ARITH, 0x140, 0},
    {137, "rans_static4c", I_RANS, 0x140, 0},
    {138, "rans_static4c o1", I_RANS, 0x180, 0},
    {139, "rans_static64c", I_RANS, 0x140, 0},
    {140, "rans_static64c o1", I_RANS, 0x180, 0},
    {302, "subotin", I_SUBOTIN, 0x40, 0},
    {309, "zlibh", I_ZLIBH, 0x240, 0},
    {-1, "", "", 0, 0},
};

// Hash bits for the LzVexa encoders, five entries per family, so a lookup is family start plus
// level. For example, chbits[10 + 2] is 24, the value id 75 passes to lzbc at level 2. The level 9
// rows pass 0 and do not read the table.
const unsigned char chbits[25] = {
    0,  0,  0,  0,  0,   // none
    12, 18, 20, 28, 0,   // lz8
    12, 20, 24, 28, 0,   // lzb
    17, 20, 26, 28, 0,   // lzh
    16, 20, 26, 28, 0,   // lzr
};

// While this is set, codcomp and coddecomp send every id to it before looking at their own cases,
// the copy rows included. Null selects the real codecs.
const codhook *codtest = nullptr;

// Read at every call, so the copy stays a real call into the C library.
static void *(*volatile sysmemcpy)(void *, const void *, size_t) = std::memcpy;

// Backs row 300, so that it can be compared with row 301, where the compiler is free to expand
// std::memcpy in place.
void *libmemcpy(void *dst, const void *src, size_t n) { return sysmemcpy(dst, src, n); }

// One LzVexa call: the record as the family reads it, everything else zero.
static int lzcall(int (*entry)(lzparams *), int lev, int hbits, unsigned char *in, int inlen, unsigned char *out,
                  int outlen) {
  lzparams p = {};
  p.lev = lev;
  p.hbits = hbits;
  p.in = in;
  p.inlen = inlen;
  p.out = out;
  p.outlen = outlen;
  return entry(&p);
}

// Returns the compressed size, with 0 or less for a failure. The capacity reaches the codecs in
// two forms: as a count for the LzVexa and outside rows, and as an end pointer, out + outsize, for
// most entropy coders.
int codcomp(unsigned char *in, int inlen, unsigned char *out, int outsize, int id) {
  if (codtest) return codtest->comp(in, inlen, out, outsize, id);
  switch (id) {
    // The copy rows take no capacity from the table, so they fail rather than overrun.
    case 301:
      // The sign test comes first because a negative length cast to size_t would become a huge
      // copy.
      if (inlen < 0 || inlen > outsize) return 0;
      std::memcpy(out, in, (size_t)inlen);
      return inlen;
    case 300:
      if (inlen < 0 || inlen > outsize) return 0;
      libmemcpy(out, in, (size_t)inlen);
      return inlen;

    // Same encoder and level as the next row but with 14 hash bits in place of the table's 12.
    // Both streams go to the same lz8d call when decoded.
    case 67: return lzcall(lz8c, 0, 14, in, inlen, out, outsize);
    case 68: return lzcall(lz8c, 0, chbits[5 + 0], in, inlen, out, outsize);
    case 69: return lzcall(lz8c, 1, chbits[5 + 1], in, inlen, out, outsize);
    case 70: return lzcall(lz8c, 2, chbits[5 + 2], in, inlen, out, outsize);
    case 71: return lzcall(lz8c, 9, 0, in, inlen, out, outsize);
    case 72: return lzcall(lzbc, 0, 16, in, inlen, out, outsize);
    case 73: return lzcall(lzbc, 0, chbits[10 + 0], in, inlen, out, outsize);
    case 74: return lzcall(lzbc, 1, chbits[10 + 1], in, inlen, out, outsize);
    case 75: return lzcall(lzbc, 2, chbits[10 + 2], in, inlen, out, outsize);
    case 76: return lzcall(lzbc, 9, 0, in, inlen, out, outsize);
    // In this family the table value, 17, belongs to the row named 30.1, while row 78 passes a
    // literal 16. In the two families above it is the .1 row that carries the literal.
    case 77: return lzcall(lzhc, 0, chbits[15 + 0], in, inlen, out, outsize);
    case 78: return lzcall(lzhc, 0, 16, in, inlen, out, outsize);
    case 79: return lzcall(lzhc, 1, chbits[15 + 1], in, inlen, out, outsize);
    case 80: return lzcall(lzhc, 2, chbits[15 + 2], in, inlen, out, outsize);
    case 81: return lzcall(lzhc, 9, 0, in, inlen, out, outsize);
    case 87: return lzcall(lzrc, 9, 0, in, inlen, out, outsize);

    case 108: {
      // Stored raw when the stream does not shrink the block; a block whose raw
      // copy does not fit either fails, so nothing is written past the capacity.
      int cap = outsize > 0 ? outsize : 0;
      // Must precede the cast to uint32_t, where a negative length would turn into a very large
      // one.
      if (inlen < 0) return 0;
      // mheenc returns a pointer past its output, so subtracting out gives the stream size. cap is
      // clamped to 0 or more, which keeps the end pointer from falling before out.
      int e = (int)(mheenc(in, (uint32_t)inlen, (unsigned)seg_hufx, out, out + cap) - out);
      // The comparison has to be strict, since a stored size equal to the block length is how
      // coddecomp recognises a raw copy. For a 1000-byte block a 999-byte stream is kept, while
      // one of 1000 bytes is dropped and the block stored raw. Results of 0 or 1 also fall through
      // to the raw copy.
      if (e > 1 && e < inlen) return e;
      // An empty block passes this test, copies nothing and returns 0.
      if (inlen > cap) return 0;
      std::memcpy(out, in, (size_t)inlen);
      return inlen;
    }
    case 129: return ranscompress(in, inlen, out, out + outsize);
    case 130: return ranscompressx(in, inlen, out, out + outsize);
    case 131: return rans64compress(in, inlen, out, out + outsize);

    case 111: return vexaacenc_(in, inlen, out, out + outsize);
    case 112: return vexaacaenc_(in, inlen, out, out + outsize);
    case 113: return vexaacbenc_(in, inlen, out, out + outsize);
    case 114: return vexaaclenc_(in, inlen, out, out + outsize);
    case 115: return vexaacdenc(in, inlen, out);
    case 116: return vexaacgenc_(in, inlen, out, out + outsize);
    case 117: vexaacvenc(in, inlen, out); return 0;  // the stub gives no result
    case 118: return vexaacxenc(in, inlen, out);

    // Ids without a case above belong to the outside codecs, which follow the same result
    // convention.
    default: return outcomp(in, inlen, out, outsize, id);
  }
}

// outlen is the exact original block length, which the caller has to have kept. The cases here
// that check their decoder's result return outlen on success and 0 on failure, whereas the outside
// rows may also return -1.
int coddecomp(unsigned char *in, int inlen, unsigned char *out, int outlen, int id) {
  if (codtest) return codtest->decomp(in, inlen, out, outlen, id);
  switch (id) {
    case 301:
      if (outlen < 0) return 0;
      // The copy rows store a block at its full length, so outlen is also the number of input
      // bytes to read.
      std::memcpy(out, in, (size_t)outlen);
      return outlen;
    case 300:
      if (outlen < 0) return 0;
      libmemcpy(out, in, (size_t)outlen);
      return outlen;

    // Hash bits are passed as 0 to all the LzVexa decoders, as the setting concerns the encoder's
    // search. Levels 0 to 2 of this family share one decoder setting, and only id 71 passes 9.
    case 67: return lzcall(lz8d, 0, 0, in, inlen, out, outlen);
    case 68: return lzcall(lz8d, 0, 0, in, inlen, out, outlen);
    case 69: return lzcall(lz8d, 0, 0, in, inlen, out, outlen);
    case 70: return lzcall(lz8d, 0, 0, in, inlen, out, outlen);
    case 71: return lzcall(lz8d, 9, 0, in, inlen, out, outlen);
    case 72: return lzcall(lzbd, 0, 0, in, inlen, out, outlen);
    case 73: return lzcall(lzbd, 0, 0, in, inlen, out, outlen);
    // Unlike lz8d above, lzbd and lzhd are told the level the stream was made with, so these
    // numbers must match the ones in codcomp.
    case 74: return lzcall(lzbd, 1, 0, in, inlen, out, outlen);
    case 75: return lzcall(lzbd, 2, 0, in, inlen, out, outlen);
    case 76: return lzcall(lzbd, 9, 0, in, inlen, out, outlen);
    case 77: return lzcall(lzhd, 0, 0, in, inlen, out, outlen);
    case 78: return lzcall(lzhd, 0, 0, in, inlen, out, outlen);
    case 79: return lzcall(lzhd, 1, 0, in, inlen, out, outlen);
    case 80: return lzcall(lzhd, 2, 0, in, inlen, out, outlen);
    case 81: return lzcall(lzhd, 9, 0, in, inlen, out, outlen);
    case 87: return lzcall(lzrd, 9, 0, in, inlen, out, outlen);

    case 108:
      // Equal sizes mark a raw copy, relying on codcomp never keeping a VexaHF stream as long as
      // its block. Testing this before mhdec keeps raw bytes from being parsed as a coded stream.
      if (inlen == outlen) {
        if (outlen > 0) std::memcpy(out, in, (size_t)outlen);
        return outlen;
      }
      return mhdec(in, (uint32_t)inlen, (unsigned)seg_hufx, out, outlen) ? outlen : 0;
    case 129: return ransdecompress(in, inlen, outlen, out);
    // This decoder takes no input size, so inlen goes unused for row 130 while rows 129 and 131
    // pass it on.
    case 130: return ransdecompressx(in, outlen, out);
    case 131: return rans64decompress(in, inlen, outlen, out);

    // The range decoders get the stored size and fail (0) on a stream that runs out.
    case 111: return vexaacdec(in, inlen, out, outlen) < 0 ? 0 : outlen;
    // These decoders signal failure with a negative value, which is mapped to 0; any other result
    // is reported as outlen.
    case 112: return vexaacadec(in, inlen, out, outlen) < 0 ? 0 : outlen;
    case 113: return vexaacbdec(in, inlen, out, outlen) < 0 ? 0 : outlen;
    case 114: return vexaacldec(in, inlen, out, outlen) < 0 ? 0 : outlen;
    case 115: return vexaacddec(in, out, outlen);
    case 116: return vexaacgdec(in, inlen, out, outlen) < 0 ? 0 : outlen;
    case 117: vexaacvdec(in, out, outlen); return 0;
    case 118: return vexaacxdec(in, out, outlen);

    default: return outdecomp(in, inlen, out, outlen, id);
  }
}

// chunk should be the largest block the file will be cut into, because the work area made here is
// sized from it. A failure ends the whole process with status 1, so callers have no result to
// test.
void codini(size_t chunk) {
  if (!outini(chunk)) {
    std::fputs("Malloc error", stderr);
    std::fflush(stderr);
    std::exit(1);
  }
}

void codexit() { outexit(); }

void plugsprt() {
  std::puts(
      "Compressor group:\n 'pareto' fastest\n'fast' lz4,lzvexa,zlib class\n'ecoder' entropy "
      "coders\n'optimal': optimal parsing (slow)");
  std::puts("\nEntropy Coder group:\n 'ecoder' entropy coders");
  std::puts("\nPlugins:");
  // Prints names alone, one line per row, so rows that share an info string still appear
  // separately here.
  for (const plugdef *p = plugs; p->id != -1; p++) std::puts(p->name);
}

// Splits a version packed as major * 10000 + minor * 100 + patch: 10904 becomes 1.9.4. buf must
// hold 32 bytes, the limit given to snprintf.
static char *semver(char *buf, unsigned v) {
  std::snprintf(buf, 32, "%d.%d.%d", (int)(v / 10000), (int)(v / 100 % 100), (int)(v % 100));
  return buf;
}

// Writes the version of a row into buf, which needs room for 32 bytes, and returns buf. Rows with
// a version function report the library actually in use; the rest copy info up to its first tab,
// so "1.06\tBzip2" gives 1.06. Without a tab the result is an empty string.
char *codver(int id, const char *info, char *buf) {
  switch (id) {
    case 182:
    case 183:
    case 184:
      std::snprintf(buf, 32, "%d.%d.%d", density_version_major(), density_version_minor(),
                    density_version_revision());
      return buf;
    case 190:
    case 191:
    case 192: return semver(buf, LZ4_versionNumber());
    case 292: return semver(buf, ZSTD_versionNumber());
    default: {
      const char *tab = std::strchr(info, '\t');
      size_t k = tab ? (size_t)(tab - info) : 0;
      // Longer text is cut to 31 characters, leaving the last byte for the terminator written
      // below.
      if (k > 31) k = 31;
      std::memcpy(buf, info, k);
      buf[k] = 0;
      return buf;
    }
  }
}

// Prints one line per distinct codec instead of one per row: name, version, then the home page and
// licence. It compares each info string with the last one printed, so the sixteen lzvexa rows at
// the top of the table yield a single line.
void plugsprtv() {
  const char *last = "";
  for (const plugdef *p = plugs; p->id != -1; p++) {
    // The first test passes over rows with an empty info string, such as memcpy, whose first
    // character is the terminator 0. The signed cast makes bytes of 0x80 and above negative, so
    // strings starting with one are skipped as well.
    if ((signed char)p->info[0] <= ' ' || std::strcmp(p->info, last) == 0) continue;
    // The text is split by writing terminators into it, which must not be done to the table's
    // string literals, hence the local copy.
    char copy[255], ver[32];
    std::snprintf(copy, sizeof copy, "%s", p->info);
    // Has to happen before the first tab is overwritten below; codver looks for that tab to find
    // where the version ends and would otherwise produce an empty string.
    codver(p->id, copy, ver);
    // Fallbacks for incomplete strings: with no tab both point to the whole text, and with a
    // single tab rest stays on the version part.
    const char *name = copy, *rest = copy;
    char *t1 = std::strchr(copy, '\t');
    if (t1) {
      *t1 = 0;
      name = t1 + 1;
      rest = copy;
      char *t2 = std::strchr(t1 + 1, '\t');
      if (t2) {
        *t2 = 0;
        // The tab between home page and licence is left in place, so printing rest as one string
        // yields two columns.
        rest = t2 + 1;
      }
    }
    std::printf("%s\tv%s\t%s\n", name, ver, rest);
    // Points into the table and not at copy, which goes out of scope at the end of each pass.
    last = p->info;
  }
}
