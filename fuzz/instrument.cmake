# Included from the top-level list when BRIVANTIS_FUZZ is on: checks that the compiler can
# build libFuzzer targets (clang) and, if so, defines brivantis_fuzz_flags, the coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer flags of the fuzz targets and of the code
# they fuzz. Only those targets take them, so the fuzz targets can share a build with the
# tests (scripts/test.sh) as well as have one of their own (fuzz/run.sh).
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer")
check_cxx_source_compiles(
  "#include <cstddef>
   #include <cstdint>
   extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }"
  BRIVANTIS_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(BRIVANTIS_HAVE_LIBFUZZER)
  add_library(brivantis_fuzz_flags INTERFACE)
  target_compile_options(brivantis_fuzz_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(brivantis_fuzz_flags INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(brivantis_fuzz_flags INTERFACE BRIVANTIS_ASAN=1 BRIVANTIS_FUZZING=1)
else()
  message(STATUS "libFuzzer not available with ${CMAKE_CXX_COMPILER_ID}: fuzz targets skipped "
                 "(configure a separate build with CXX=clang++)")
endif()
