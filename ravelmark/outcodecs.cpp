#include "outcodecs.h"
#include "outstand.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <bzlib.h>
#include <liblzf/lzf.h>
#include <lz4.h>
#include <lz4hc.h>
#include <snappy.h>
#include <zlib.h>
#include <zopfli/zopfli.h>
#include <zstd.h>
#include <zstd_errors.h>
// Last: the SDK's Types.h defines True and False as macros.
#include <lzma/LzmaDec.h>
#include <lzma/LzmaEnc.h>

namespace {

enum : int {
  ID_BROTLI = 156,  // 156..167, quality id - 156
  ID_BZIP2 = 177,
  ID_LZ4_0 = 190,
  ID_LZ4_1 = 191,
  ID_LZ4_9 = 192,
  ID_LZF_UF = 193,
  ID_LZF_VF = 194,
  ID_LZMA = 212,  // 212..221, level id - 212
  ID_SNAPPY = 258,
  ID_ZLIB = 276,  // 277..285, level id - 276
  ID_ZOPFLI = 291,
  ID_ZSTD = 292,
  ID_FSE = 298,
  ID_FSEHUF = 299,
};

}  // namespace

// The second build of the liblzf compressor, in its very-fast configuration.
extern "C" unsigned int lzf_compress_very(const void *const in_data, unsigned int in_len,
                                          void *out_data, unsigned int out_len);

// The FSE and Huffman stages of libzstd.a. No header is installed for them, so
// these prototypes are written against the installed release and pinned to it.
static_assert(ZSTD_VERSION_NUMBER == 10504,
              "FSE/HUF prototypes below are those of zstd 1.5.4: recheck them for this release");
extern "C" {
size_t HIST_count(unsigned *count, unsigned *maxSymbolValuePtr, const void *src, size_t srcSize);
unsigned FSE_optimalTableLog(unsigned maxTableLog, size_t srcSize, unsigned maxSymbolValue);
size_t FSE_normalizeCount(short *normalizedCounter, unsigned tableLog, const unsigned *count,
                          size_t srcSize, unsigned maxSymbolValue, unsigned useLowProbCount);
size_t FSE_writeNCount(void *buffer, size_t bufferSize, const short *normalizedCounter,
                       unsigned maxSymbolValue, unsigned tableLog);
size_t FSE_buildCTable_wksp(unsigned *ct, const short *normalizedCounter, unsigned maxSymbolValue,
                            unsigned tableLog, void *workSpace, size_t wkspSize);
size_t FSE_compress_usingCTable(void *dst, size_t dstCapacity, const void *src, size_t srcSize,
                                const unsigned *ct);
size_t FSE_decompress_wksp_bmi2(void *dst, size_t dstCapacity, const void *cSrc, size_t cSrcSize,
                                unsigned maxLog, void *workSpace, size_t wkspSize, int bmi2);
// repeat is the library's HUF_repeat enum (0: no table to reuse); flags 0: plain code paths.
size_t HUF_compress4X_repeat(void *dst, size_t dstSize, const void *src, size_t srcSize,
                             unsigned maxSymbolValue, unsigned tableLog, void *workSpace,
                             size_t wkspSize, size_t *hufTable, int *repeat, int flags);
size_t HUF_decompress4X_hufOnly_wksp(uint32_t *dctx, void *dst, size_t dstSize, const void *cSrc,
                                     size_t cSrcSize, void *workSpace, size_t wkspSize, int flags);
}

namespace {

// The library's defaults of its former one-shot entries FSE_compress and HUF_compress.
constexpr unsigned FSE_TABLELOG = 11;
constexpr unsigned FSE_MAXLOG = 12;
constexpr unsigned HUF_TABLELOG = 11;
constexpr unsigned HUF_MAXLOG = 12;

// FSE_compress: 0 = not compressible, 1 = one repeated byte (nothing written),
// else the stream size or a library error code.
size_t fsecompress(unsigned char *dst, size_t cap, const unsigned char *src, size_t n) {
  if (n <= 1) return 0;
  unsigned count[256];
  unsigned maxsym = 255;
  size_t largest = HIST_count(count, &maxsym, src, n);
  if (ZSTD_isError(largest)) return largest;
  if (largest == n) return 1;
  if (largest == 1 || largest < (n >> 7)) return 0;

  unsigned tlog = FSE_optimalTableLog(FSE_TABLELOG, n, maxsym);
  short norm[256];
  size_t r = FSE_normalizeCount(norm, tlog, count, n, maxsym, n >= 2048);
  if (ZSTD_isError(r)) return r;

  unsigned char *op = dst;
  unsigned char *const oend = dst + cap;
  r = FSE_writeNCount(op, oend - op, norm, maxsym, tlog);
  if (ZSTD_isError(r)) return r;
  op += r;

  unsigned ctable[1 + (1u << (FSE_MAXLOG - 1)) + 256 * 2];
  uint64_t scratch[4096];
  r = FSE_buildCTable_wksp(ctable, norm, maxsym, tlog, scratch, sizeof scratch);
  if (ZSTD_isError(r)) return r;
  r = FSE_compress_usingCTable(op, oend - op, src, n, ctable);
  if (ZSTD_isError(r)) return r;
  if (r == 0) return 0;
  op += r;
  if (size_t(op - dst) >= n - 1) return 0;
  return op - dst;
}

size_t fsedecompress(unsigned char *dst, size_t n, const unsigned char *src, size_t c) {
  uint64_t wksp[8192];
  return FSE_decompress_wksp_bmi2(dst, n, src, c, FSE_MAXLOG, wksp, sizeof wksp, 0);
}

// HUF_compress: same results as fsecompress, except that the one repeated
// byte is written.
size_t hufcompress(unsigned char *dst, size_t cap, const unsigned char *src, size_t n) {
  uint64_t wksp[4096];
  size_t table[512];
  int repeat = 0;
  return HUF_compress4X_repeat(dst, cap, src, n, 255, HUF_TABLELOG, wksp, sizeof wksp, table,
                               &repeat, 0);
}

size_t hufdecompress(unsigned char *dst, size_t n, const unsigned char *src, size_t c) {
  if (n == 0 || c == 0 || c > n) return size_t(-1);
  uint32_t dtable[1 + (1u << HUF_MAXLOG)];
  dtable[0] = HUF_MAXLOG * 0x01000001u;  // the table's capacity, as the library's DTable header
  uint64_t wksp[2048];
  return HUF_decompress4X_hufOnly_wksp(dtable, dst, n, src, c, wksp, sizeof wksp, 0);
}

int fsecomp(unsigned char *in, size_t n, unsigned char *out, size_t cap, int id) {
  size_t r = id == ID_FSE ? fsecompress(out, cap, in, n) : hufcompress(out, cap, in, n);
  if (r == 1) {
    if (cap < 1) return 0;
    out[0] = in[0];
    return 1;
  }
  if (r == 0 || r >= n) {  // error codes are the top values of size_t
    if (n > cap) return 0;
    memcpy(out, in, n);
    return int(n);
  }
  return int(r);
}

int fsedecomp(unsigned char *in, size_t c, unsigned char *out, size_t n, int id) {
  if (c == n) {
    memcpy(out, in, n);
    return int(n);
  }
  if (c == 1) {
    memset(out, in[0], n);
    return int(n);
  }
  size_t r = id == ID_FSE ? fsedecompress(out, n, in, c) : hufdecompress(out, n, in, c);
  return !ZSTD_isError(r) && r == n ? int(n) : -1;
}

void *szalloc(void *, size_t size) { return size ? malloc(size) : nullptr; }
void szfree(void *, void *address) { free(address); }
ISzAlloc szmem = {szalloc, szfree};

// Each LZMA row keeps the properties of its own last compression, which its
// blocks do not carry, so a transform's inverse decodes with its own.
unsigned char lzmaprops[10][LZMA_PROPS_SIZE];
size_t lzmapropsize[10];

int lzmacomp(unsigned char *in, size_t n, unsigned char *out, size_t cap, int id) {
  int row = id - ID_LZMA;
  unsigned dict = 0;
  int fb = -1;  // the level's default fast bytes
  if (row == 9) {
    fb = 273;
    if (n >= (size_t(1) << 30)) dict = 1u << 30;
  }
  size_t size = cap;
  lzmapropsize[row] = LZMA_PROPS_SIZE;
  int rc = LzmaCompress(out, &size, in, n, lzmaprops[row], &lzmapropsize[row], row, dict, 3, 0, 2,
                        fb, 1);
  if (rc != SZ_OK) {
    lzmapropsize[row] = 0;
    return 0;
  }
  return int(size);
}

int lzmadecomp(unsigned char *in, size_t c, unsigned char *out, size_t n, int id) {
  int row = id - ID_LZMA;
  size_t size = n, srclen = c;
  int rc = LzmaUncompress(out, &size, in, &srclen, lzmaprops[row], lzmapropsize[row]);
  return rc == SZ_OK && size == n ? int(n) : -1;
}

int zopflicomp(unsigned char *in, size_t n, unsigned char *out, size_t cap) {
  ZopfliOptions options;
  ZopfliInitOptions(&options);
  unsigned char *buf = nullptr;  // the library allocates its own output
  size_t size = 0;
  ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, in, n, &buf, &size);
  if (size == 0) printf("zopfli compress error\n");
  if (size == 0 || size > cap) {
    free(buf);
    return 0;
  }
  memcpy(out, buf, size);
  free(buf);
  return int(size);
}

int realcomp(unsigned char *in, size_t n, unsigned char *out, size_t cap, int id) {
  switch (id) {
    case ID_BZIP2: {
      unsigned size = cap > 0xffffffffu ? 0xffffffffu : unsigned(cap);
      int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char *>(out), &size,
                                        reinterpret_cast<char *>(in), unsigned(n), 9, 0, 0);
      return rc == BZ_OK ? int(size) : -1;
    }
    case ID_LZ4_0:
      return LZ4_compress_fast(reinterpret_cast<char *>(in), reinterpret_cast<char *>(out), int(n),
                               int(cap), 4);
    case ID_LZ4_1:  // the same bytes as LZ4_compress, within the capacity
      return LZ4_compress_default(reinterpret_cast<char *>(in), reinterpret_cast<char *>(out),
                                  int(n), int(cap));
    case ID_LZ4_9:  // the same bytes as LZ4_compressHC, within the capacity
      return LZ4_compress_HC(reinterpret_cast<char *>(in), reinterpret_cast<char *>(out), int(n),
                             int(cap), LZ4HC_CLEVEL_DEFAULT);
    case ID_LZF_UF:
    case ID_LZF_VF: {
      // Bound n: a block that does not shrink fails. The compressor reads two
      // bytes of a block before looking at its length, and a block under 3
      // bytes never shrinks, so that one fails without the call.
      if (n < 3) return 0;
      unsigned bound = unsigned(n < cap ? n : cap);
      return int(id == ID_LZF_UF ? lzf_compress(in, unsigned(n), out, bound)
                                 : lzf_compress_very(in, unsigned(n), out, bound));
    }
    case ID_SNAPPY: {
      // RawCompress takes no capacity: call it only when its worst case fits.
      if (snappy::MaxCompressedLength(n) > cap) return 0;
      size_t size = 0;
      snappy::RawCompress(reinterpret_cast<const char *>(in), n, reinterpret_cast<char *>(out),
                          &size);
      return int(size);
    }
    case ID_ZOPFLI:
      return zopflicomp(in, n, out, cap);
    case ID_ZSTD: {
      size_t r = ZSTD_compress(out, cap, in, n, ZSTD_CLEVEL_DEFAULT);
      return ZSTD_isError(r) ? -int(ZSTD_getErrorCode(r)) : int(r);
    }
    case ID_FSE:
    case ID_FSEHUF:
      return fsecomp(in, n, out, cap, id);
  }
  if (id > ID_ZLIB && id <= ID_ZLIB + 9) {
    uLongf size = cap;
    int rc = compress2(out, &size, in, n, id - ID_ZLIB);
    if (rc != Z_OK) {
      printf("zlib compress2 rc=%d\n", rc);
      return 0;
    }
    return int(size);
  }
  if (id >= ID_BROTLI && id <= ID_BROTLI + 11) {
    int quality = id - ID_BROTLI;
    size_t size = cap;
    if (!BrotliEncoderCompress(quality, quality == 11 ? 24 : 22, BROTLI_MODE_GENERIC, n, in, &size,
                               out))
      return 0;
    return int(size);
  }
  if (id >= ID_LZMA && id <= ID_LZMA + 9) return lzmacomp(in, n, out, cap, id);
  return 0;
}

int realdecomp(unsigned char *in, size_t c, unsigned char *out, size_t n, int id) {
  const int ok = int(n), bad = -1;
  switch (id) {
    case ID_BZIP2: {
      unsigned size = unsigned(n);
      int rc = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char *>(out), &size,
                                          reinterpret_cast<char *>(in), unsigned(c), 0, 0);
      return rc == BZ_OK && size == n ? ok : bad;
    }
    case ID_LZ4_0:
    case ID_LZ4_1:
    case ID_LZ4_9:
      // The bounds-checked decoder: a damaged block must not read or write outside its buffers.
      return LZ4_decompress_safe(reinterpret_cast<char *>(in), reinterpret_cast<char *>(out),
                                 int(c), int(n)) == int(n)
                 ? ok
                 : bad;
    case ID_LZF_UF:
    case ID_LZF_VF:
      return lzf_decompress(in, unsigned(c), out, unsigned(n)) == n ? ok : bad;
    case ID_SNAPPY: {
      // RawUncompress writes the length its stream states: check that first.
      size_t len = 0;
      const char *src = reinterpret_cast<const char *>(in);
      if (!snappy::GetUncompressedLength(src, c, &len) || len != n) return bad;
      return snappy::RawUncompress(src, c, reinterpret_cast<char *>(out)) ? ok : bad;
    }
    case ID_ZSTD: {
      size_t r = ZSTD_decompress(out, n, in, c);
      return !ZSTD_isError(r) && r == n ? ok : bad;
    }
    case ID_FSE:
    case ID_FSEHUF:
      return fsedecomp(in, c, out, n, id);
  }
  if ((id > ID_ZLIB && id <= ID_ZLIB + 9) || id == ID_ZOPFLI) {
    uLongf size = n;
    return uncompress(out, &size, in, c) == Z_OK && size == n ? ok : bad;
  }
  if (id >= ID_BROTLI && id <= ID_BROTLI + 11) {
    size_t size = n;
    return BrotliDecoderDecompress(c, in, &size, out) == BROTLI_DECODER_RESULT_SUCCESS && size == n
               ? ok
               : bad;
  }
  if (id >= ID_LZMA && id <= ID_LZMA + 9) return lzmadecomp(in, c, out, n, id);
  return bad;
}

}  // namespace

int LzmaCompress(unsigned char *dest, size_t *destLen, const unsigned char *src, size_t srcLen,
                 unsigned char *outProps, size_t *outPropsSize, int level, unsigned dictSize,
                 int lc, int lp, int pb, int fb, int numThreads) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = level;
  props.dictSize = dictSize;
  props.lc = lc;
  props.lp = lp;
  props.pb = pb;
  props.fb = fb;
  props.numThreads = numThreads;
  return LzmaEncode(dest, destLen, src, srcLen, &props, outProps, outPropsSize, 0, nullptr, &szmem,
                    &szmem);
}

int LzmaUncompress(unsigned char *dest, size_t *destLen, const unsigned char *src, size_t *srcLen,
                   const unsigned char *props, size_t propsSize) {
  ELzmaStatus status;
  return LzmaDecode(dest, destLen, src, srcLen, props, unsigned(propsSize), LZMA_FINISH_ANY,
                    &status, &szmem);
}

bool outreal(int id) {
  return (id >= ID_BROTLI && id <= ID_BROTLI + 11) || id == ID_BZIP2 ||
         (id >= ID_LZ4_0 && id <= ID_LZF_VF) || (id >= ID_LZMA && id <= ID_LZMA + 9) ||
         id == ID_SNAPPY || (id > ID_ZLIB && id <= ID_ZLIB + 9) || id == ID_ZOPFLI ||
         id == ID_ZSTD || id == ID_FSE || id == ID_FSEHUF;
}

int outcomp(unsigned char *in, int inlen, unsigned char *out, int outsize, int id) {
  if (!outreal(id)) return standcomp(in, inlen, out, outsize, id);
  if (inlen < 0) return 0;
  return realcomp(in, size_t(inlen), out, outsize > 0 ? size_t(outsize) : 0, id);
}

int outdecomp(unsigned char *in, int inlen, unsigned char *out, int outlen, int id) {
  if (!outreal(id)) return standdecomp(in, inlen, out, outlen, id);
  if (inlen < 0 || outlen < 0) return -1;
  return realdecomp(in, size_t(inlen), out, size_t(outlen), id);
}

// The real-library rows keep no per-file state; the stand-in kits do.
int outini(size_t chunk) { return standini(chunk); }
void outexit() { standexit(); }
