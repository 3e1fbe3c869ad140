# The outside codec libraries, gathered behind one interface target that the
# benchmark core links. tools/deps.sh installs the Debian packages named here.

function(ravel_need var what pkg)
  if(NOT ${var})
    message(FATAL_ERROR "${what} not found: install ${pkg} (tools/deps.sh installs every codec package)")
  endif()
endfunction()

find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(Threads REQUIRED)

find_library(RAVEL_LZ4 lz4)
ravel_need(RAVEL_LZ4 "liblz4" liblz4-dev)
# The static archive: it also exports the FSE and Huffman stages.
find_library(RAVEL_ZSTD_STATIC NAMES libzstd.a)
ravel_need(RAVEL_ZSTD_STATIC "libzstd.a" libzstd-dev)
# Its dictionary builder carries a private divsufsort whose divsufsort and
# divbwt take other arguments than libdivsufsort's: drop those members, so that
# a codec built over libdivsufsort can never be bound to them.
set(RAVEL_ZSTD_CORE ${CMAKE_CURRENT_BINARY_DIR}/libzstdcore.a)
configure_file(${RAVEL_ZSTD_STATIC} ${RAVEL_ZSTD_CORE} COPYONLY)
execute_process(COMMAND ${CMAKE_AR} t ${RAVEL_ZSTD_CORE} OUTPUT_VARIABLE zstd_members)
foreach(m zdict.o cover.o fastcover.o divsufsort.o)
  string(FIND "${zstd_members}" "${m}" at)
  if(NOT at EQUAL -1)
    execute_process(COMMAND ${CMAKE_AR} d ${RAVEL_ZSTD_CORE} ${m} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot drop ${m} from ${RAVEL_ZSTD_CORE}")
    endif()
  endif()
endforeach()

find_library(RAVEL_BROTLIENC brotlienc)
find_library(RAVEL_BROTLIDEC brotlidec)
ravel_need(RAVEL_BROTLIENC "libbrotlienc" libbrotli-dev)
ravel_need(RAVEL_BROTLIDEC "libbrotlidec" libbrotli-dev)
find_library(RAVEL_ZOPFLI zopfli)
ravel_need(RAVEL_ZOPFLI "libzopfli" libzopfli-dev)
find_library(RAVEL_SNAPPY snappy)
ravel_need(RAVEL_SNAPPY "libsnappy" libsnappy-dev)

# The LZMA SDK ships as C sources; build the encoder single-threaded.
find_path(RAVEL_LZMA_SDK LzmaEnc.c PATHS /usr/include/lzma NO_DEFAULT_PATH)
ravel_need(RAVEL_LZMA_SDK "LZMA SDK sources" lzma-dev)
add_library(lzmasdk STATIC
  ${RAVEL_LZMA_SDK}/LzmaEnc.c ${RAVEL_LZMA_SDK}/LzmaDec.c ${RAVEL_LZMA_SDK}/LzFind.c)
target_compile_definitions(lzmasdk PRIVATE _7ZIP_ST)
set_target_properties(lzmasdk PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
target_compile_options(lzmasdk PRIVATE -w)

# liblzf ships its sources too: the compressor is built twice, once in its
# ultra-fast and once in its very-fast configuration, the second renamed.
find_path(RAVEL_LZF_SRC lzf_c.c PATHS /usr/src/liblzf NO_DEFAULT_PATH)
ravel_need(RAVEL_LZF_SRC "liblzf sources" liblzf-dev)
add_library(lzfuf STATIC ${RAVEL_LZF_SRC}/lzf_c.c ${RAVEL_LZF_SRC}/lzf_d.c)
target_compile_definitions(lzfuf PRIVATE ULTRA_FAST=1 VERY_FAST=0)
add_library(lzfvf STATIC ${RAVEL_LZF_SRC}/lzf_c.c)
target_compile_definitions(lzfvf PRIVATE ULTRA_FAST=0 VERY_FAST=1 lzf_compress=lzf_compress_very)
foreach(t lzfuf lzfvf)
  set_target_properties(${t} PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${t} PRIVATE -w)
  # The library compares two bytes through an unaligned 16-bit load on x86 by design.
  if(RAVEL_SANITIZE)
    target_compile_options(${t} PRIVATE -fno-sanitize=alignment)
  endif()
endforeach()

add_library(outside_codecs INTERFACE)
target_link_libraries(outside_codecs INTERFACE
  lzmasdk lzfuf lzfvf
  ZLIB::ZLIB BZip2::BZip2 ${RAVEL_LZ4} ${RAVEL_ZSTD_CORE}
  ${RAVEL_BROTLIENC} ${RAVEL_BROTLIDEC} ${RAVEL_ZOPFLI} ${RAVEL_SNAPPY}
  Threads::Threads)
