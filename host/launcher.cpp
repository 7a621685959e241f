// Launcher: settles the ROM path and starts the runner with a rebuilt argument vector.
#include "host/launcher.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/game_hooks.h"
#include "host/runner.h"
#include "util/crc32.h"
#include "util/safe_file.h"

// This buffer becomes the runner's argv[1], and g_rom_path_for_extras then points into it, so it
// must outlive the run and stay unchanged during it.
char rom_path[512];

namespace {

constexpr int kMaxArgs = 64;
// 61 options, the program name, the ROM path and the closing null fill the 64 entries exactly.
constexpr int kMaxOptions = 61;

int no_rom() {
    std::fprintf(stderr, "[Launcher] No ROM specified and no file picker available on this platform.\n");
    std::fprintf(stderr, "Usage: %s <rom.nes>\n", "KestrinGame");
    std::fprintf(stderr, "[Launcher] No ROM selected — exiting.\n");
    return 1;
}

// The path from the first line of "rom.cfg"; 0 when there is none.
int path_from_config(uint32_t expected) {
    FILE* f = safe_file_read("rom.cfg", "[Launcher]");
    if (!f) return 0;
    rom_path[0] = 0;
    if (!std::fgets(rom_path, sizeof rom_path, f)) rom_path[0] = 0;
    std::fclose(f);
    size_t n = std::strlen(rom_path);
    while (n > 0 && (rom_path[n - 1] == '\r' || rom_path[n - 1] == '\n')) rom_path[--n] = 0;
    // An empty first line or a failed checksum makes the caller report that there is no ROM.
    // Otherwise the file is rewritten with the path alone, and a failed rewrite does not affect
    // the result.
    if (n == 0 || !verify_rom(expected)) return 0;
    if (FILE* w = safe_file_open(".", "rom.cfg", SafeOpen::kTruncate, "[Launcher]")) {
        std::fprintf(w, "%s\n", rom_path);
        std::fclose(w);
    }
    std::printf("[Launcher] ROM: %s\n", rom_path);
    return 1;
}

}  // namespace

int verify_rom(uint32_t expected) {
    // Without an expected checksum the file is not even opened here; a missing one shows up in
    // runner_load_rom.
    if (expected == 0) return 1;
    FILE* f = safe_file_read(rom_path, "[Launcher]");
    if (!f) {
        std::fprintf(stderr, "[Launcher] Cannot open '%s'\n", rom_path);
        return 0;
    }
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // A file this short holds no more than the iNES header, which the checksum leaves out. A
    // failed ftell gives -1 and ends here too.
    if (size <= 16) {
        std::fclose(f);
        return 0;
    }
    uint8_t* data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (!data) {
        std::fclose(f);
        return 0;
    }
    size_t got = std::fread(data, 1, static_cast<size_t>(size), f);
    std::fclose(f);
    uint32_t crc = got > 16 ? crc32_compute(data + 16, got - 16) : 0;
    std::free(data);
    // The read can come up short as well; got - 16 could then wrap around, so the checksum is not
    // computed and the file is refused.
    if (got <= 16) return 0;
    if (crc == expected) return 1;
    char msg[256];
    std::snprintf(msg, sizeof msg,
                  "ROM CRC32 mismatch!\n\nExpected: %08X\nGot:      %08X\n\nPlease select the correct ROM file.",
                  expected, crc);
    std::fprintf(stderr, "[Launcher] %s\n", msg);
    return 0;
}

int launcher_main(int argc, char** argv) {
    // Unbuffered, so messages appear at once even if the process ends abruptly.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    host_install_hooks();
    const uint32_t expected = game_get_expected_crc32();
    int first_option;
    if (argc < 2 || argv[1][0] == '-') {
        if (!path_from_config(expected)) return no_rom();
        first_option = 1;
    } else {
        std::snprintf(rom_path, sizeof rom_path, "%s", argv[1]);
        // A path given as an argument is used despite a mismatch, whereas one from rom.cfg is
        // refused.
        if (expected != 0 && !verify_rom(expected))
            std::fprintf(stderr, "[Launcher] Warning: CRC mismatch for '%s' — continuing anyway\n",
                         rom_path);
        first_option = 2;
    }
    char* args[kMaxArgs];
    int n = 0;
    args[n++] = argv[0];
    args[n++] = rom_path;
    for (int i = first_option; i < argc && n < 2 + kMaxOptions; ++i) args[n++] = argv[i];
    args[n] = nullptr;
    kestrin_runner_run(n, args);
    return 0;
}
