// Writes the world cartridge (tests/support/world_cartridge.h) to a file, so that the real
// program can be run on it by hand:
//     world_writer world.nes && brivantis world.nes
#include <cstdio>
#include <exception>
#include <string>

#include "tests/support/world_cartridge.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.nes\n", argv[0]);
        return 2;
    }
    try {
        const std::string path = world_cartridge::make().write(argv[1]);
        std::printf("%s\n", path.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "world_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
