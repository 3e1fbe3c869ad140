/*
 * Checks a caller's parameter record, translates its level, flags and dictionary size into packer
 * settings, and maps the packer's result to a status code. A record is accepted only if its size
 * field matches the struct and its dictionary size is in range. On each failure *pDst_len keeps
 * the value it came in with.
 */
#include "lzham.h"

#include "engpack.h"

static const int kMaxWindowLog2 = 22;

static bool dictok(lzham_uint32 log2) {
  return log2 >= LZHAM_MIN_DICT_SIZE_LOG2 && log2 <= LZHAM_MAX_DICT_SIZE_LOG2_X64;
}

// The check value of the real library is not produced; it stays as given.
lzham_compress_status_t lzham_compress_memory(const lzham_compress_params *pParams, lzham_uint8 *pDst_buf,
                                              size_t *pDst_len, const lzham_uint8 *pSrc_buf, size_t src_len,
                                              lzham_uint32 *) {
  // Indexed by m_level; the unsigned comparison below keeps values outside 0 to 4 from reaching
  // it.
  static const int kDepth[5] = {2, 8, 32, 64, 128};
  if (!pParams || pParams->m_struct_size != sizeof(lzham_compress_params) || !dictok(pParams->m_dict_size_log2) ||
      (unsigned)pParams->m_level > LZHAM_COMP_LEVEL_UBER || !pDst_len)
    return LZHAM_COMP_STATUS_INVALID_PARAMETER;
  // A dictionary of 2^26 is cut to 2^22 and gets 20 hash bits; one of 2^15 keeps its size and gets
  // 13.
  int wlog = (int)pParams->m_dict_size_log2 < kMaxWindowLog2 ? (int)pParams->m_dict_size_log2 : kMaxWindowLog2;
  sti::pkcfg c = {};
  c.lz = true;
  c.lzc.hbits = wlog - 2 > 20 ? 20 : wlog - 2;
  c.lzc.depth = kDepth[pParams->m_level];
  if (pParams->m_compress_flags & LZHAM_COMP_FLAG_EXTREME_PARSING) c.lzc.depth *= 4;
  c.lzc.lazy = pParams->m_level >= LZHAM_COMP_LEVEL_DEFAULT;
  c.lzc.minmatch = 4;
  c.lzc.window = 1u << wlog;
  c.ent = sti::PK_AC1;
  c.shift = 5;
  long r = sti::pkncomp(pSrc_buf, src_len, pDst_buf, *pDst_len, &c, nullptr);
  if (r < 0) return LZHAM_COMP_STATUS_OUTPUT_BUF_TOO_SMALL;
  *pDst_len = (size_t)r;
  return LZHAM_COMP_STATUS_SUCCESS;
}

lzham_decompress_status_t lzham_decompress_memory(const lzham_decompress_params *pParams, lzham_uint8 *pDst_buf,
                                                  size_t *pDst_len, const lzham_uint8 *pSrc_buf, size_t src_len,
                                                  lzham_uint32 *) {
  if (!pParams || pParams->m_struct_size != sizeof(lzham_decompress_params) || !dictok(pParams->m_dict_size_log2) ||
      !pDst_len)
    return LZHAM_DECOMP_STATUS_INVALID_PARAMETER;
  size_t n;
  long r = sti::pkndecomp(pSrc_buf, src_len, pDst_buf, *pDst_len, &n);
  // A damaged stream, an output that is too small and unread trailing input share this status.
  if (r < 0 || (size_t)r != src_len) return LZHAM_DECOMP_STATUS_FAILED_BAD_CODE;
  *pDst_len = n;
  return LZHAM_DECOMP_STATUS_SUCCESS;
}
