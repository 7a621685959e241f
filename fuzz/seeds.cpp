// The seed corpora of the fuzz targets (see seeds.h).
#include "fuzz/seeds.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "game/ram.h"
#include "host/keybinds.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_states.h"
#include "tools/debug_server.h"
#include "tools/savestate.h"

namespace fs = std::filesystem;

namespace {

// Whether every seed so far was written; each one that was not is named on standard error.
bool s_all_written = true;

void not_written(const fs::path& p, const char* why) {
    std::fprintf(stderr, "fuzz_seeds: the seed %s was not written: %s\n", p.c_str(), why);
    s_all_written = false;
}

void write_bytes(const fs::path& p, const void* data, size_t size) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    f.close();
    if (!f) not_written(p, "cannot write the file");
}

void write(const fs::path& p, const std::string& text) { write_bytes(p, text.data(), text.size()); }

void write_bytes(const fs::path& p, const std::vector<uint8_t>& b) { write_bytes(p, b.data(), b.size()); }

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

// States of the world cartridge at save points of stage 0's walk, each a whole file written by
// the save code and loaded back by the load code: the first menu, the stage-select grid, the
// running stage right after a frame that ended inside the game's code, and the boss fight.
void savestate_seeds(const fs::path& dir) {
    struct Seed {
        const char* name;
        bool (*due)(const world_states::Frame&);
        bool after_lag;  // taken only right after a frame that ended inside the game's code
        bool taken;
    } seeds[] = {
        {"menu.sav", [](const world_states::Frame& f) { return f.walk.phase == 0 && f.walk.menu_seen; }, false, false},
        {"grid.sav", [](const world_states::Frame& f) { return f.walk.phase == 2 && f.walk.phase_frames >= 30; }, false,
         false},
        {"stage.sav", [](const world_states::Frame& f) { return f.stage_frames >= 300; }, true, false},
        {"boss.sav", [](const world_states::Frame& f) { return f.boss_frames >= 300; }, false, false},
    };
    bool after_lag = false;  // the frame before ended inside the game's code
    const bool walked = world_states::walk_stage(world_cartridge::make(), 0, 320, [&](const world_states::Frame& f) {
        const bool lag = coroutine_in_task() != 0;
        for (Seed& seed : seeds) {
            if (seed.taken || !seed.due(f) || (seed.after_lag && !after_lag) || !coroutine_at_save_point()) continue;
            seed.taken = savestate_save((dir / seed.name).c_str()) == 1;
        }
        after_lag = lag;
        return true;
    });
    if (!walked) std::fprintf(stderr, "fuzz_seeds: the world's walk for the save-state seeds did not end cleanly\n");
    for (const Seed& seed : seeds) {
        if (!seed.taken) {
            not_written(dir / seed.name, "the walk met no save point for it");
            continue;
        }
        Machine m;  // the fuzz target's own machine
        if (savestate_load((dir / seed.name).c_str()) != 1) not_written(dir / seed.name, "the written state does not load");
    }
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
    std::error_code ec;
    fs::rename(tmp / "keybinds.ini", dir / "default.ini", ec);
    if (ec) not_written(dir / "default.ini", ec.message().c_str());
    fs::remove_all(tmp, ec);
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
    write(dir / "one.json", "{\n  \"overrides\": [\n    {\n      \"ppu_addr\": \"0x0108\",\n"
                            "      \"length\": 200,\n      \"crc\": \"0x1234ABCD\",\n"
                            "      \"lead_bytes\": 8,\n      \"trail_bytes\": 0,\n"
                            "      \"file\": \"a.bin\"\n    }\n  ]\n}\n");
    write(dir / "two.json", "{\"x\":[{}],\"overrides\":[{\"file\":\"a.bin\",\"ppu_addr\":16},"
                            "{\"file\":\"../a.bin\"}]}");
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
            write(dir / ("extreme_" + std::to_string(n++) + ".json"), "{\"overrides\":[" + element + "]}");
            all += (all.back() == '[' ? "" : ",") + element;
        }
    }
    write(dir / "extremes.json", all + "]}");
}

}  // namespace

bool fuzz_write_seeds(const fs::path& root) {
    s_all_written = true;
    for (const char* t : {"ines", "savestate", "script", "keybinds", "debug_request", "chr_manifest"}) {
        std::error_code ec;
        fs::create_directories(root / t, ec);
        if (ec) not_written(root / t, ec.message().c_str());
    }
    ines_seeds(root / "ines");
    savestate_seeds(root / "savestate");
    script_seeds(root / "script");
    keybinds_seeds(root / "keybinds");
    debug_seeds(root / "debug_request");
    manifest_seeds(root / "chr_manifest");
    return s_all_written;
}

