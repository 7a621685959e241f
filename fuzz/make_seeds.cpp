// Writes the seed corpora of the fuzz targets into <dir>/<target>/ (see seeds.h); exits 1
// when a seed could not be written, so that no target is fuzzed from an empty corpus.
//   fuzz_seeds <dir>
#include <cstdio>

#include "fuzz/seeds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    if (!fuzz_write_seeds(argv[1])) return 1;
    std::printf("seeds written to %s\n", argv[1]);
    return 0;
}
