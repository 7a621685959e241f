# Included from the top-level list before any target exists when BRIVANTIS_FUZZ is on:
# checks that the compiler can build libFuzzer targets (clang) and, if so, instruments
# everything for coverage with AddressSanitizer and UndefinedBehaviorSanitizer.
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
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(BRIVANTIS_ASAN=1 BRIVANTIS_FUZZING=1)
else()
  message(STATUS "libFuzzer not available with ${CMAKE_CXX_COMPILER_ID}: fuzz targets skipped "
                 "(configure a separate build with CXX=clang++)")
endif()
