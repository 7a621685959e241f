#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/game_hooks.h"
#include "nes/mapper.h"
#include "runtime/cpu.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: brivantis ROM.nes [options]\n");
        return 1;
    }
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "Cannot open ROM: %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> rom;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) rom.insert(rom.end(), buf, buf + n);
    std::fclose(f);
    if (rom.size() < 16 || rom[0] != 'N' || rom[1] != 'E' || rom[2] != 'S' || rom[3] != 0x1A) {
        std::fprintf(stderr, "Not an iNES file: %s\n", argv[1]);
        return 1;
    }
    size_t off = 16 + ((rom[6] & 4) ? 512 : 0);
    int prg_banks = rom[4], chr_banks = rom[5];
    if (rom.size() < off + prg_banks * 16384u + chr_banks * 8192u || prg_banks == 0) {
        std::fprintf(stderr, "Truncated iNES file: %s\n", argv[1]);
        return 1;
    }
    int mapper = (rom[6] >> 4) | (rom[7] & 0xF0);
    mapper_init(rom.data() + off, prg_banks, mapper, rom[6] & 1);
    if (chr_banks > 0) g_chr_is_rom = 1;
    mapper_init_chr(rom.data() + off + prg_banks * 16384u, chr_banks);
    runtime_init();
    game_run_main();
    return 0;
}
