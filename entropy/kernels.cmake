# The vector kernels of VexaANX: each build compiled with its own target flags, so the
# program runs on any x86-64 processor and picks the build the processor has.
# ansc_simd/ansd_simd are one source built twice, for SSE4.1 and for AVX.
add_library(anx_sse41 OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/ansc_simd.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ansd_simd.cpp)
target_compile_options(anx_sse41 PRIVATE -msse4.1)
target_compile_definitions(anx_sse41 PRIVATE ANSC_SIMD_NAME=anssenc ANSD_SIMD_NAME=anssdec)

add_library(anx_avx OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/ansc_simd.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ansd_simd.cpp)
target_compile_options(anx_avx PRIVATE -mavx)
target_compile_definitions(anx_avx PRIVATE ANSC_SIMD_NAME=ansaenc ANSD_SIMD_NAME=ansadec)

add_library(anx_avx2 OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/ansc_avx2.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ansd_avx2.cpp)
target_compile_options(anx_avx2 PRIVATE -mavx2)

foreach(k anx_sse41 anx_avx anx_avx2)
  target_include_directories(${k} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_sources(entropy PRIVATE $<TARGET_OBJECTS:${k}>)
endforeach()
