#include "outstand.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "arith_static.h"
#include "balz.h"
#include "bcm.h"
#include "brieflz.h"
#include "crush.h"
#include "density.h"
#include "doboz.h"
#include "fastac.h"
#include "fasthf.h"
#include "fastlz.h"
#include "fsc.h"
#include "gipfeli.h"
#include "libbsc.h"
#include "libzling_utils_mem.h"
#include "lzg.h"
#include "lzham.h"
#include "pithy.h"
#include "rans_static.h"
#include "shrinker.h"
#include "snappyc.h"
#include "subdrv.h"
#include "zlibhdrv.h"

// Per-file state: the BriefLz work area and the snappy-c environment.
static void *workmem;
// The byte count workmem was requested with, kept so that standcomp can compare a block's need
// with it; 0 means no work area was asked for.
static long worksize;
static snappyc::snappy_env env;

// Sizes the BriefLz work area for the file's chunk, then prepares snappy-c and libbsc. A failed
// malloc returns before those two are set up and leaves worksize nonzero, which is why standcomp
// tests workmem as well as the size. Pair each successful call with standexit, because a second
// call would overwrite the pointer.
int standini(size_t chunk) {
  // A negative answer is treated as no work area: nothing is allocated, standini still succeeds,
  // and row 155 then returns 0 for each block.
  long ws = blz_workmem_size((long)chunk);
  worksize = ws < 0 ? 0 : ws;
  if (worksize) {
    workmem = malloc((size_t)worksize);
    if (!workmem) return 0;
  }
  snappyc::snappy_init_env(&env);
  bsc_init(LIBBSC_FEATURE_FASTMODE);
  return 1;
}

// Clearing the pointer and the size makes row 155 refuse blocks until standini runs again, instead
// of using freed memory.
void standexit() {
  free(workmem);
  workmem = nullptr;
  worksize = 0;
  snappyc::snappy_free_env(&env);
}

// A call that is given no capacity gets the block only when its worst case fits.
static bool fits(uint64_t worst, int cap) { return cap >= 0 && worst <= (uint64_t)cap; }

// Base-2 logarithm of the dictionary size, indexed by id - 204: 24 is 16 MiB, 26 is 64 MiB and 29
// is 512 MiB. Both directions read this table, so a stream is decoded with the dictionary size it
// was made with.
static const uint32_t lzhamdict[6] = {24, 24, 24, 26, 29, 29};

// Fills a zeroed parameter record for row 0 to 5 (ids 204 to 209). A failure comes back as the
// negated library status, so the code is kept in a result that is not a positive size.
static int lzhamcomp(unsigned char *in, int n, unsigned char *out, int cap, int row) {
  lzham_compress_params p;
  memset(&p, 0, sizeof p);
  p.m_struct_size = sizeof p;
  p.m_dict_size_log2 = lzhamdict[row];
  // Rows 0 to 4 are the level numbers themselves. Row 5 reuses level 4 and differs from row 4 by
  // the flags and parsing limits set below; both use dictionary entry 29.
  p.m_level = (lzham_compress_level)(row == 5 ? 4 : row);
  p.m_table_update_rate = 8;
  p.m_max_helper_threads = 0;
  p.m_compress_flags = 0x40;
  if (row == 5) {
    p.m_compress_flags = 0x42;
    p.m_extreme_parsing_max_best_arrivals = 4;
    p.m_fast_bytes = 258;
  }
  // Carries the capacity into the call and the compressed length out of it.
  size_t size = (size_t)cap;
  lzham_uint32 adler = 0;
  lzham_compress_status_t st = lzham_compress_memory(&p, out, &size, in, (size_t)n, &adler);
  return st == LZHAM_COMP_STATUS_SUCCESS ? (int)size : -(int)st;
}

// Needs the same row as the compressing call, because the dictionary size is taken from the table
// and not passed along by the caller.
static int lzhamdecomp(unsigned char *in, int c, unsigned char *out, int n, int row) {
  lzham_decompress_params p;
  memset(&p, 0, sizeof p);
  p.m_struct_size = sizeof p;
  p.m_dict_size_log2 = lzhamdict[row];
  size_t size = (size_t)n;
  lzham_uint32 adler = 0;
  lzham_decompress_status_t st = lzham_decompress_memory(&p, out, &size, in, (size_t)c, &adler);
  // A stream that decodes without error but to a different length is refused too.
  return st == LZHAM_DECOMP_STATUS_SUCCESS && size == (size_t)n ? n : -1;
}

// Each group of cases turns its id into the library's own level or mode by subtracting a base, so
// ids inside a group must stay consecutive. For example, id 199 gives lzg level 199 - 194 = 5.
int standcomp(unsigned char *in, int n, unsigned char *out, int cap, int id) {
  switch (id) {
    case 142: case 143:
      return fits(balz_bound(n), cap) ? balzcompress(in, n, out, id - 142) : 0;
    case 144:
      return fits(bcm_bound(n), cap) ? bcmcompress(in, n, out) : 0;
    case 155: {
      // The work area was sized for the file's chunk; a larger block would overrun it.
      if (!workmem || blz_workmem_size(n) > worksize || !fits(blz_max_packed_size((unsigned long)n), cap)) return 0;
      unsigned long r = blz_pack(in, out, (unsigned long)n, workmem);
      return r == BLZ_ERROR ? 0 : (int)r;
    }
    case 168: case 169: case 170: case 171: case 172: case 173:
      if (!fits((uint64_t)n + LIBBSC_HEADER_SIZE, cap)) return 0;
      // id - 165 turns rows 168 to 173 into sorter 3 to 8, matching the digit in their table
      // names. The first two rows use coder 1, the others coder 2.
      return bsc_compress(in, out, n, 0, 0, id - 165, id <= 169 ? 1 : 2, 0);
    case 174: case 175: case 176:
      if (!fits((uint64_t)n + LIBBSC_HEADER_SIZE, cap)) return 0;
      // These rows keep the sorter fixed at 1 and vary the coder instead: 174, 175 and 176 pass 0,
      // 1 and 2.
      return bsc_compress(in, out, n, 18, 32, 1, id - 174, 3);
    case 179: case 180: case 181:
      return fits(crush::bound(n), cap) ? crush::compress(id - 179, in, n, out) : 0;
    case 182: case 183: case 184: {
      // id - 181 yields modes 1 to 3. No fits() check is made here, since the call is told the
      // capacity.
      density_buffer_processing_result r = density_buffer_compress(
          in, (uint_fast64_t)n, out, (uint_fast64_t)cap, (DENSITY_COMPRESSION_MODE)(id - 181),
          DENSITY_BLOCK_TYPE_DEFAULT, nullptr, nullptr);
      return r.state == DENSITY_BUFFER_STATE_OK ? (int)r.bytesWritten : 0;
    }
    case 185: {
      // The call is given the worst case as its space, so that must fit.
      uint64_t max = doboz::Compressor::getMaxCompressedSize((uint64_t)n);
      if (!fits(max, cap)) return 0;
      doboz::Compressor comp;
      size_t size = 0;
      doboz::Result r = comp.compress(in, (size_t)n, out, (size_t)max, size);
      return r == doboz::RESULT_OK ? (int)size : -1;
    }
    case 186: case 187:
      return fits(fastlz_bound(n), cap) ? fastlz_compress_level(id - 185, in, n, out) : 0;
    case 188: {
      if (!fits(gipfeli::MaxCompressedLength((size_t)n), cap)) return 0;
      gipfeli::Compressor comp;
      if (!comp.Init()) return 0;
      return (int)comp.Compress((const char *)in, (size_t)n, (char *)out);
    }
    case 195: case 196: case 197: case 198: case 199: case 200: case 201: case 202: case 203: {
      lzg_encoder_config_t cfg;
      // The defaults must be loaded first, or they would overwrite the level and fast settings
      // that follow.
      LZG_InitEncoderConfig(&cfg);
      cfg.level = id - 194;
      cfg.fast = 1;
      return (int)LZG_Encode(in, (lzg_uint32_t)n, out, (lzg_uint32_t)cap, &cfg);
    }
    case 204: case 205: case 206: case 207: case 208: case 209:
      return lzhamcomp(in, n, out, cap, id - 204);
    case 244: case 245: case 246: case 247: case 248: case 249: case 250: case 251: case 252: case 253:
      return (int)pithy_Compress((const char *)in, (size_t)n, (char *)out, (size_t)cap, id - 244);
    case 257:
      return fits((uint64_t)n, cap) ? shrinker_compress(in, out, n) : 0;
    case 259: {
      size_t size = (size_t)cap;
      int st = snappyc::snappy_compress(&env, (const char *)in, (size_t)n, (char *)out, &size);
      return st == 0 ? (int)size : 0;
    }
    case 286: case 287: case 288: case 289: case 290:
      return (int)zling_compress(id - 286, in, (uint64_t)n, out, (uint64_t)cap);
    case 294: {
      if (!fits(arith_bound((unsigned)n), cap)) return 0;
      unsigned int size = 0;
      return arith_compress_O0(in, (unsigned)n, &size, out) ? (int)size : 0;
    }
    case 295: {
      // A new model for each block means no statistics carry over, so a block can be decoded by
      // itself. The decoder has to build the model with the same alphabet and reset, as both sides
      // adapt it symbol by symbol.
      Adaptive_Data_Model model(256);
      model.set_alphabet(256);
      model.reset();
      Arithmetic_Codec codec((unsigned)cap, out);
      codec.start_encoder();
      for (int i = 0; i < n; i++) codec.encode(in[i], model);
      return (int)codec.stop_encoder();
    }
    case 296: {
      Adaptive_Huffman_Code model(256);
      model.set_alphabet(256);
      model.reset();
      Binary_Codec codec((unsigned)cap, out);
      codec.start_encoder();
      for (int i = 0; i < n; i++) codec.encode(in[i], model);
      return (int)codec.stop_encoder();
    }
    case 297: {
      uint8_t *buf = nullptr;
      size_t size = 0;
      int r = 0;
      // The coder returns its own buffer: copy it only when it fits the space left.
      if (FSCEncode(in, (size_t)n, &buf, &size, 12, 8) && fits(size, cap)) {
        if (size) memcpy(out, buf, size);
        r = (int)size;
      }
      // Reached on success, on failure and when the result does not fit; buf starts as null, so
      // freeing it is valid even if the coder never allocated.
      free(buf);
      return r;
    }
    case 137: return rans_compress_O0(in, (unsigned)n, out, out + cap);
    case 138: return rans_compress_O1(in, (unsigned)n, out, out + cap);
    case 139: return rans64_compress_O0(in, (unsigned)n, out, out + cap);
    case 140: return rans64_compress_O1(in, (unsigned)n, out, out + cap);
    case 302:
      // The space given is the block length, so a block that does not shrink
      // fails; never more than the space left, though.
      return subenc(in, n, out, n < cap ? n : cap, 256);
    case 309:
      return fits((uint64_t)zlibhbound(n), cap) ? zlibhcompress(in, n, out) : 0;
  }
  return 0;
}

// n is the original block length and must come from the caller; several rows, such as 295 and 296,
// have no other way to know how many bytes to produce.
int standdecomp(unsigned char *in, int c, unsigned char *out, int n, int id) {
  switch (id) {
    case 142: case 143:
      return balzdecompress(in, c, out, n);
    case 144:
      return bcmdecompress(in, c, out, n);
    case 155:
      // The call's result is tested against its error value alone, and success is reported as n.
      return blz_depack_safe(in, (unsigned long)c, out, (unsigned long)n) == BLZ_ERROR ? -1 : n;
    case 168: case 169: case 170: case 171: case 172: case 173: case 174: case 175: case 176:
      return bsc_decompress(in, c, out, n, 0) == LIBBSC_NO_ERROR ? n : -1;
    case 179: case 180: case 181:
      return crush::decompress(in, c, out, n);
    case 182: case 183: case 184: {
      // The decoder is given 1024 bytes of room past the block; the engine's slack holds them.
      density_buffer_processing_result r =
          density_buffer_decompress(in, (uint_fast64_t)c, out, (uint_fast64_t)n + 1024, nullptr, nullptr);
      return r.state == DENSITY_BUFFER_STATE_OK && r.bytesWritten == (uint_fast64_t)n ? n : -1;
    }
    case 185: {
      doboz::Decompressor dec;
      return dec.decompress(in, (size_t)c, out, (size_t)n) == doboz::RESULT_OK ? n : -1;
    }
    case 186: case 187:
      return fastlz_decompress(in, c, out, n) == n ? n : -1;
    case 188: {
      gipfeli::Uncompressor dec;
      if (!dec.Init()) return -1;
      return dec.Uncompress((const char *)in, (size_t)c, (char *)out, (size_t)n) ? n : -1;
    }
    case 195: case 196: case 197: case 198: case 199: case 200: case 201: case 202: case 203:
      return LZG_Decode(in, (lzg_uint32_t)c, out, (lzg_uint32_t)n) == (lzg_uint32_t)n ? n : -1;
    case 204: case 205: case 206: case 207: case 208: case 209:
      return lzhamdecomp(in, c, out, n, id - 204);
    case 244: case 245: case 246: case 247: case 248: case 249: case 250: case 251: case 252: case 253:
      return pithy_Decompress((const char *)in, (size_t)c, (char *)out, (size_t)n) ? n : -1;
    case 257:
      return shrinker_decompress_safe(in, c, out, n);
    case 259: {
      // The stream names its own length: decode only what fits the block.
      size_t len;
      // snappy_uncompress has no parameter for the room in out, so this comparison has to come
      // before it.
      if (!snappyc::snappy_uncompressed_length((const char *)in, (size_t)c, &len) || len != (size_t)n) return -1;
      return snappyc::snappy_uncompress((const char *)in, (size_t)c, (char *)out) == 0 ? n : -1;
    }
    case 286: case 287: case 288: case 289: case 290:
      return zling_decompress(in, (uint64_t)c, out, (uint64_t)n) == (uint64_t)n ? n : -1;
    case 294: {
      unsigned int size = (unsigned)n;
      return arith_uncompress_O0(in, (unsigned)c, &size, out) ? n : -1;
    }
    case 295: {
      Adaptive_Data_Model model(256);
      model.set_alphabet(256);
      model.reset();
      Arithmetic_Codec codec((unsigned)c, in);
      codec.start_decoder();
      // The loop is driven by n, not by an end mark in the stream; whether the input held up is
      // learned afterwards from stop_decoder.
      for (int i = 0; i < n; i++) out[i] = (unsigned char)codec.decode(model);
      return codec.stop_decoder() ? n : -1;
    }
    case 296: {
      Adaptive_Huffman_Code model(256);
      model.set_alphabet(256);
      model.reset();
      Binary_Codec codec((unsigned)c, in);
      codec.start_decoder();
      for (int i = 0; i < n; i++) out[i] = (unsigned char)codec.decode(model);
      // stop_decoder still runs for an empty block, but its verdict is ignored there because no
      // symbol was read.
      return codec.stop_decoder() || n == 0 ? n : -1;
    }
    case 297: {
      uint8_t *buf = nullptr;
      size_t size = 0;
      int r = -1;
      // Copy only a block of exactly the length asked for.
      if (FSCDecode(in, (size_t)c, &buf, &size) && size == (size_t)n) {
        if (size) memcpy(out, buf, size);
        r = n;
      }
      free(buf);
      return r;
    }
    case 137: return rans_uncompress_O0(in, (unsigned)c, out, (unsigned)n);
    case 138: return rans_uncompress_O1(in, (unsigned)c, out, (unsigned)n);
    case 139: return rans64_uncompress_O0(in, (unsigned)c, out, (unsigned)n);
    case 140: return rans64_uncompress_O1(in, (unsigned)c, out, (unsigned)n);
    case 302:
      // Bounded by the stream's own length, so a damaged stream stays inside it.
      return subdec(in, n, out, c, 256) == 0 ? n : -1;
    case 309:
      // Success is judged by the result matching the compressed length c, unlike the neighbouring
      // rows that compare with n.
      return zlibhdecompress(in, c, out, n) == c ? n : -1;
  }
  return 0;
}
