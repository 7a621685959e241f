// Writes the seed corpora of the fuzz targets into <dir>/<target>/, all made by the
// program's own code: synthetic cartridges, a save state written by the save code, sample
// scripts, the default keybinds file, a sample request for every debug command and two CHR manifests.
//   fuzz_seeds <dir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/keybinds.h"
#include "runtime/cpu.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"
#include "tools/debug_server.h"
#include "tools/savestate.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

void write_bytes(const fs::path& p, const std::vector<uint8_t>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                             static_cast<std::streamsize>(b.size()));
}

void ines_seeds(const fs::path& dir) {
    // Small images keep the fuzzer fast; one full-size image shows the real layout.
    write_bytes(dir / "mmc3_full.nes", CartridgeBuilder().image());
    write_bytes(dir / "mmc3_small.nes", CartridgeBuilder().prg_banks_16k(2).chr_banks_8k(1).image());
    write_bytes(dir / "mmc1_trainer.nes",
                CartridgeBuilder().mapper(1).prg_banks_16k(2).chr_banks_8k(1).trainer(true).image());
    write_bytes(dir / "chr_ram_vertical.nes",
                CartridgeBuilder().prg_banks_16k(2).chr_banks_8k(0).vertical_mirroring(true).image());
    write_bytes(dir / "truncated.nes", CartridgeBuilder().prg_banks_16k(2).chr_banks_8k(1).image_truncated(100));
}

void savestate_seeds(const fs::path& dir) {
    Machine m;
    for (int i = 0; i < 2048; ++i) g_ram[i] = static_cast<uint8_t>(i * 7);
    g_frame_count = 1234;
    savestate_save((dir / "state.sav").c_str());
}

void script_seeds(const fs::path& dir) {
    write(dir / "all_commands.txt",
          "# every command once\n"
          "WAIT 10\nHOLD A\nHOLD RIGHT\nRELEASE A\nTURBO ON\nTURBO OFF\nSCREENSHOT shot.png\nSCREENSHOT\n"
          "LOG hello world\nWAIT_RAM8 31 02\nASSERT_RAM8 0x46 01 sub mode\nWRITE_RAM8 10 FF\n"
          "WRITE_SRAM8 1FFF 5A\nDUMP_RAM 0 40\nSAVE_STATE s.sav\nLOAD_STATE s.sav\nTRIGGER 128 120\n"
          "TRIGGER_OFF\nEXIT 3\n");
    write(dir / "short.txt", "WAIT 1\nHOLD START ; comment\nWAIT 2\nRELEASE START\nEXIT\n");
    write(dir / "extremes.txt",
          "WAIT 9223372036854775808\nWAIT -9223372036854775809\nEXIT 2147483648\nEXIT -2147483649\n"
          "WAIT_RAM8 FFFFFFFFFFFFFFFFFFFF 100\nWRITE_SRAM8 -1 -1\nDUMP_RAM 0x7FF 0xFFFFFFFF\n"
          "TRIGGER 4294967296 -1\nLOG " + std::string(300, 'x') + "EXIT 7\n");
}

void keybinds_seeds(const fs::path& dir) {
    // keybinds_init writes the defaults beside the program when the file is missing.
    const fs::path tmp = dir / "gen";
    fs::create_directories(tmp);
    keybinds_reset();
    keybinds_init((tmp / "brivantis").c_str());
    fs::rename(tmp / "keybinds.ini", dir / "default.ini");
    fs::remove_all(tmp);
}

void debug_seeds(const fs::path& dir) {
    // One request per built-in command in the JSON form, a bare-word form, and the game's.
    const DebugCommand* table = debug_server_commands();
    std::string all;
    for (int i = 0; i < kDebugCommandCount; ++i) {
        const std::string name = table[i].name;
        if (name == "quit") continue;
        const std::string req = "{\"cmd\":\"" + name + "\",\"id\":" + std::to_string(i + 1) +
                                ",\"addr\":\"0x2000\",\"len\":16,\"val\":\"5A\",\"frame\":1,\"frame_b\":2,"
                                "\"start\":0,\"end\":3,\"buttons\":\"80\",\"frames\":3,\"count\":2,"
                                "\"region\":\"all\",\"decode\":1,\"path\":\"x.png\"}\n";
        write(dir / (name + ".txt"), req);
        all += req;
    }
    write(dir / "all.txt", all);
    write(dir / "bare.txt", "ping\nhelp\nframe\n");
    write(dir / "game.txt",
          "{\"cmd\":\"brv_state\",\"id\":5}\n{\"cmd\":\"bail_trace\",\"id\":6}\n"
          "{\"cmd\":\"screenshot\",\"id\":7,\"path\":\"a/b.png\"}\n{\"cmd\":\"sched_trace\",\"id\":8}\n");
    write(dir / "hostile.txt", "{\"cmd\":\"read_chr\",\"id\":9,\"addr\":\"7FFFFFFFFFFFFFFF\",\"len\":16}\n");
    // Extreme numbers and values that are no number, for every number argument.
    std::string extremes;
    for (const char* v : {"-9223372036854775808", "18446744073709551616", "2147483648", "-2147483649",
                          "\"100000000\"", "\"FFFFFFFFFFFFFFFFFFFF\"", "null", "true", "[1]", "\"\"", "\"start\""}) {
        for (const char* key : {"frame", "addr", "val", "len", "buttons", "frames", "count", "start", "end",
                                "frame_b", "decode", "id"}) {
            extremes += std::string("{\"cmd\":\"restore_frame\",\"id\":1,\"") + key + "\":" + v + "}\n";
            extremes += std::string("{\"cmd\":\"press\",\"") + key + "\":" + v + "}\n";
        }
    }
    write(dir / "extremes.txt", extremes);
}

void manifest_seeds(const fs::path& dir) {
    std::ofstream(dir / "one.json") << "{\n  \"overrides\": [\n    {\n      \"ppu_addr\": \"0x0108\",\n"
                                       "      \"length\": 200,\n      \"crc\": \"0x1234ABCD\",\n"
                                       "      \"lead_bytes\": 8,\n      \"trail_bytes\": 0,\n"
                                       "      \"file\": \"a.bin\"\n    }\n  ]\n}\n";
    std::ofstream(dir / "two.json") << "{\"x\":[{}],\"overrides\":[{\"file\":\"a.bin\",\"ppu_addr\":16},"
                                       "{\"file\":\"../a.bin\"}]}";
    // Every number key at the limits of the integer types, in each form the reader takes.
    const char* const extremes[] = {"-9223372036854775808", "9223372036854775807", "-9223372036854775809",
                                    "18446744073709551615", "18446744073709551616", "-0x8000000000000000",
                                    "0xFFFFFFFFFFFFFFFF", "2147483648", "-2147483649", "\"-9223372036854775808\"",
                                    "\"0x8000000000000000\"", "\"0777\""};
    std::string all = "{\"overrides\":[";
    int n = 0;
    for (const char* v : extremes) {
        for (const char* key : {"ppu_addr", "length", "crc", "lead_bytes", "trail_bytes"}) {
            const std::string element = std::string("{\"") + key + "\":" + v + ",\"file\":\"a.bin\"}";
            std::ofstream(dir / ("extreme_" + std::to_string(n++) + ".json"))
                << "{\"overrides\":[" << element << "]}";
            all += (all.back() == '[' ? "" : ",") + element;
        }
    }
    std::ofstream(dir / "extremes.json") << all << "]}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* t : {"ines", "savestate", "script", "keybinds", "debug_request", "chr_manifest"})
        fs::create_directories(root / t);
    ines_seeds(root / "ines");
    savestate_seeds(root / "savestate");
    script_seeds(root / "script");
    keybinds_seeds(root / "keybinds");
    debug_seeds(root / "debug_request");
    manifest_seeds(root / "chr_manifest");
    std::printf("seeds written to %s\n", root.c_str());
    return 0;
}
