#pragma once
// Stand-in for lzham's one-shot memory calls: an LZ search over the
// dictionary size (capped at 4 MiB) that deepens with the level, extreme
// parsing searching deeper still, and an adaptive order-1 coder over the LZ
// stream. The stream records the block length. Work runs on the calling thread.
#include <cstddef>
#include <cstdint>

typedef unsigned char lzham_uint8;
typedef uint32_t lzham_uint32;
typedef int32_t lzham_int32;

#define LZHAM_MIN_DICT_SIZE_LOG2 15
#define LZHAM_MAX_DICT_SIZE_LOG2_X64 29

typedef enum {
  LZHAM_COMP_LEVEL_FASTEST = 0,
  LZHAM_COMP_LEVEL_FASTER,
  LZHAM_COMP_LEVEL_DEFAULT,
  LZHAM_COMP_LEVEL_BETTER,
  LZHAM_COMP_LEVEL_UBER,
  LZHAM_TOTAL_COMP_LEVELS,
  LZHAM_FORCE_DWORD_COMP_LEVEL = 0xFFFFFFFF
} lzham_compress_level;

enum {
  LZHAM_COMP_FLAG_EXTREME_PARSING = 2,
  LZHAM_COMP_FLAG_FORCE_SINGLE_THREADED_PARSING = 64,
};

typedef enum {
  LZHAM_COMP_STATUS_SUCCESS = 3,
  LZHAM_COMP_STATUS_FAILED = 4,
  LZHAM_COMP_STATUS_INVALID_PARAMETER = 6,
  LZHAM_COMP_STATUS_OUTPUT_BUF_TOO_SMALL = 7,
} lzham_compress_status_t;

typedef enum {
  LZHAM_DECOMP_STATUS_SUCCESS = 3,
  LZHAM_DECOMP_STATUS_FAILED_INITIALIZING = 5,
  LZHAM_DECOMP_STATUS_FAILED_DEST_BUF_TOO_SMALL = 6,
  LZHAM_DECOMP_STATUS_FAILED_BAD_CODE = 9,
  LZHAM_DECOMP_STATUS_INVALID_PARAMETER = 13,
} lzham_decompress_status_t;

typedef struct {
  lzham_uint32 m_struct_size;
  lzham_uint32 m_dict_size_log2;
  lzham_compress_level m_level;
  lzham_uint32 m_table_update_rate;
  lzham_int32 m_max_helper_threads;
  lzham_uint32 m_compress_flags;
  lzham_uint32 m_num_seed_bytes;
  const void *m_pSeed_bytes;
  lzham_uint32 m_table_max_update_interval;
  lzham_uint32 m_table_update_interval_slow_rate;
  lzham_uint32 m_extreme_parsing_max_best_arrivals;
  lzham_uint32 m_fast_bytes;
} lzham_compress_params;

typedef struct {
  lzham_uint32 m_struct_size;
  lzham_uint32 m_dict_size_log2;
  lzham_uint32 m_table_update_rate;
  lzham_uint32 m_decompress_flags;
  lzham_uint32 m_num_seed_bytes;
  const void *m_pSeed_bytes;
  lzham_uint32 m_table_max_update_interval;
  lzham_uint32 m_table_update_interval_slow_rate;
} lzham_decompress_params;

static_assert(sizeof(lzham_compress_params) == 56, "lzham compression record");
static_assert(sizeof(lzham_decompress_params) == 40, "lzham decompression record");

// *pDst_len is the capacity on entry and the compressed size on return.
lzham_compress_status_t lzham_compress_memory(const lzham_compress_params *pParams, lzham_uint8 *pDst_buf,
                                              size_t *pDst_len, const lzham_uint8 *pSrc_buf, size_t src_len,
                                              lzham_uint32 *pAdler32);
// *pDst_len is the capacity on entry and the restored size on return.
lzham_decompress_status_t lzham_decompress_memory(const lzham_decompress_params *pParams, lzham_uint8 *pDst_buf,
                                                  size_t *pDst_len, const lzham_uint8 *pSrc_buf, size_t src_len,
                                                  lzham_uint32 *pAdler32);
