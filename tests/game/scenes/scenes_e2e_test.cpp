// The real program from power-on on the scene cartridge, driven by input scripts in turbo:
// through the front end into stage 0, then the stage ended as the stage loop would see it
// end, into the fortress map scene or, with six fortress stages cleared, into the final
// sequence. Screenshots of the map, of a gallery frame with a picture up and of a credits
// frame with lines written are decoded and compared with the picture the renderer makes, in
// this process, of the machine state the debug port's history recorded for the same frame;
// the recorded state shows that the scene has really got there with the cartridge's data.
// Needs an X server (the test command provides one); skipped without.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/ram.h"
#include "nes/ppu.h"
#include "tests/host/debug_client.h"
#include "tests/host/frame_record.h"
#include "tests/host/process_util.h"
#include "tests/support/scene_cartridge.h"

namespace sc = scene_cartridge;

namespace {

// A WAIT_RAM8 gives up after 1800 frames and the script goes on; the same wait repeated
// holds the script for up to `frames` frames (a satisfied wait passes the repeats at once).
std::string wait_ram(uint16_t addr, int value, int frames) {
    char line[32];
    std::snprintf(line, sizeof line, "WAIT_RAM8 %03X %02X\n", addr, value);
    std::string s;
    for (int n = 0; n < frames; n += 1800) s += line;
    return s;
}

struct SceneRun {
    std::map<std::string, long long> shot_frames;
    std::map<std::string, FullRecord> records;
    std::string out, err;
};

// Runs the program on `cart` with `body` (turbo on; "@DIR@" stands for the scratch
// directory). Once the script is through, pauses the program over the debug port and reads
// back the records of the named screenshots' frames.
SceneRun run_script(const std::string& tag, const CartridgeBuilder& cart, const std::string& body_template,
                    const std::vector<std::string>& shots, int seconds) {
    SceneRun r;
    ScratchDir dir(tag);
    const std::string d = dir.path().string();
    const std::string cart_path = cart.write((dir / "scenes.nes").string());
    std::string body = body_template;
    for (size_t at; (at = body.find("@DIR@")) != std::string::npos;) body.replace(at, 5, d);
    // One screenshot is pending at a time: the last shot is written before the end's is asked.
    write_text(dir / "script.txt",
               "TURBO ON\n" + body + "WAIT 2\nSCREENSHOT " + d + "/end.png\nTURBO OFF\nWAIT 1000000\n");
    DebugProgram p;
    if (!p.start(dir.path(), {cart_path, "--script", "script.txt"})) {
        r.err = "the program did not take the debug port\n" + p.child->finish(0).err;
        return r;
    }
    wait_for_file(*p.child, dir / "end.png", seconds);
    if (p.child->alive() && p.connect()) {
        // Paused, the program keeps the frames of the shots in its history whatever the
        // scene would go on to do.
        p.c.ask(R"({"cmd":"pause","id":8})");
        r.out = p.child->out_so_far();
        for (const std::string& s : shots) {
            const long long f = shot_frame(r.out, d, s);
            if (f < 0) continue;
            r.shot_frames[s] = f;
            FullRecord rec;
            if (read_record(p.c, f, rec)) r.records[s] = std::move(rec);
        }
    }
    RunResult done = p.quit(30);
    r.out = done.out;
    r.err = done.err;
    add_screenshots(r.records, dir.path());
    return r;
}

// The script's own lines of the program's output and errors (waits met or timed out, shots).
std::string script_log(const SceneRun& r) {
    std::string log;
    for (const std::string* text : {&r.out, &r.err}) {
        size_t at = 0;
        while ((at = text->find("[Script] ", at)) != std::string::npos) {
            const size_t end = text->find('\n', at);
            const std::string line = text->substr(at, end - at);
            if (line.find("WAIT_RAM8") != std::string::npos || line.find("SAVE_STATE") != std::string::npos)
                log += line + "\n";
            at = end;
        }
    }
    return log;
}

// The scene cartridge, made once per process.
const CartridgeBuilder& scene_cart() {
    static const CartridgeBuilder cart = sc::make();
    return cart;
}

// A byte of the scene cartridge's ROM: 8 KB bank `bank` seen at `addr` in its window.
uint8_t rom(int bank, int addr) {
    static CartridgeBuilder cart = scene_cart();
    return cart.prg()[static_cast<size_t>(bank) * 0x2000 + (static_cast<unsigned>(addr) & 0x1FFF)];
}

// The record of shot `name`; fails the test when the run has none.
const FullRecord* record_of(const SceneRun& r, const std::string& name) {
    auto it = r.records.find(name);
    if (it == r.records.end() || it->second.ram.size() != 0x800) {
        ADD_FAILURE() << name << ": no record of the screenshot's frame\n" << r.err.substr(0, 3000);
        return nullptr;
    }
    return &it->second;
}

// The name-table byte the PPU reads at `addr` ($2000-$2FFF) in a record.
int nt_byte(const FullRecord& rec, uint16_t addr) {
    return rec.nt[static_cast<size_t>(ppu_nt_offset(addr, rec.meta["mapper"]["mirror"].get<int>()))];
}

constexpr int kMapProgress = 3;

// Bank 11's map tables (run at $8000): palette, fixed sprites, blink offsets.
constexpr int kSceneBank = 11;
constexpr uint16_t kMapPalette = 0x8695;
constexpr uint16_t kMapBaseSprites = 0x86F1;
constexpr uint16_t kMapLateSprites = 0x8719;
constexpr uint16_t kMapBlinkOffsets = 0x875E;
constexpr uint16_t kMapSegmentOffset = 0x8762, kMapSegmentCount = 0x8768, kMapSegmentSprites = 0x8774;
// Bank 13's pictures (run at $A000): list addresses, low and high bytes; palettes.
constexpr int kPictureBank = 13;
constexpr uint16_t kPictureLow = 0xA04D, kPictureHigh = 0xA056, kPicturePalettes = 0xA360;
// Bank 15's credits (run at $A000): the drifting sprites and the line addresses.
constexpr int kCreditsBank = 15;
constexpr uint16_t kCreditsSprites = 0xA202, kLineLow = 0xA24E, kLineHigh = 0xA289;

std::string map_script() {
    std::string s = sc::script_to_stage() + sc::script_end_stage(kMapProgress);
    char marks[96];
    // The scene stage drawn, then the marker object placed after the fade-in; the backdrop
    // flash (48 frames) and 20 frames of the map's own frames follow.
    std::snprintf(marks, sizeof marks, "WAIT_RAM8 %03X 16\nWAIT_RAM8 %03X 7B\nWAIT 68\n", stage, obj_anim);
    return s + marks + shot("@DIR@", "map");
}

// The map run, made once per process: the final sequence's test compares its pictures with
// the map's.
const SceneRun& map_run() {
    static const SceneRun r = run_script("scenes_map", scene_cart(), map_script(), {"map"}, 180);
    return r;
}

TEST(ScenesE2E, FortressMapAfterTheStageEndsShowsTheRouteAndMatchesTheRenderer) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    const CartridgeBuilder& cart = scene_cart();
    const SceneRun& r = map_run();
    const FullRecord* map = record_of(r, "map");
    ASSERT_NE(map, nullptr);
    const std::vector<uint8_t>& ram = map->ram;

    // The map scene's frame loop, the exit reason consumed, the stage loop not back yet.
    ASSERT_EQ(ram[stage], 0x16) << script_log(r);
    EXPECT_GE(ram[oam_index], 0xC8) << "the objects are drawn after the map's 50 sprites";
    EXPECT_EQ(ram[stage_exit_reason], 0);
    EXPECT_EQ(ram[fortress_progress], kMapProgress);
    EXPECT_EQ(ram[screen_mode], 0);
    // The covered segments counted, the flash over on its dark colour, the marker object up.
    EXPECT_EQ(ram[obj_work_a], kMapProgress);
    EXPECT_EQ(ram[palette_buffer + 0x10], 0x0F);
    EXPECT_EQ(ram[obj_flags] & 0x80, 0x80);
    EXPECT_EQ(ram[obj_anim], 0x7B);
    EXPECT_EQ(ram[obj_x], 0x60);
    EXPECT_EQ(ram[obj_y], 0x24);
    // The map's palette and fixed sprites are the cartridge's.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(ram[palette_base + i], rom(kSceneBank, kMapPalette + i)) << i;
    const int blink = rom(kSceneBank, kMapBlinkOffsets + kMapProgress);
    for (int i = 0; i < 0x28; ++i) {
        if (i == blink + 2) continue;  // the blinking marker's attribute byte
        EXPECT_EQ(ram[oam_buffer + i], rom(kSceneBank, kMapBaseSprites + i)) << "base sprite byte " << i;
    }
    for (int i = 0; i < 0x14; ++i) {
        if (0x28 + i == blink + 2) continue;
        EXPECT_EQ(ram[oam_buffer + 0x28 + i], rom(kSceneBank, kMapLateSprites + i)) << "late sprite byte " << i;
    }
    const int attr = ram[oam_buffer + blink + 2];
    EXPECT_TRUE(attr == 2 || attr == 3) << "blinking attribute " << attr;
    // The segments already covered, packed one after the other from entry 16.
    int at = 0x40;
    for (int seg = 0; seg < kMapProgress; ++seg) {
        const int from = rom(kSceneBank, kMapSegmentOffset + seg);
        const int bytes = 4 * (rom(kSceneBank, kMapSegmentCount + seg) + 1);
        for (int i = 0; i < bytes && at < 0x100; ++i, ++at) {
            if (at == blink + 2) continue;
            EXPECT_EQ(ram[oam_buffer + at], rom(kSceneBank, kMapSegmentSprites + from + i))
                << "segment " << seg << " byte " << i;
        }
    }

    expect_screenshot_matches_render(*map, cart, "map");
}

std::string final_script() {
    std::string s = sc::script_to_stage() + sc::script_end_stage(sc::kFinalProgress);
    // The gallery's raster effect, then its first picture up (160 frames counted from $A0).
    s += wait_ram(screen_mode, 0x0F, 9000) + wait_ram(obj_work_a, 0xA0, 1800) + "WAIT 30\n" + shot("@DIR@", "gallery");
    // Bank 15 applied for the credits roll, then a few of its lines written and scrolled up
    // from the bottom of the screen.
    s += wait_ram(prg_r7, 0x0F, 12600) + wait_ram(text_index, 0x06, 1800) + "WAIT 40\n" + shot("@DIR@", "credits");
    return s;
}

TEST(ScenesE2E, FinalSequenceGalleryPictureAndCreditsLinesMatchTheRenderer) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    const CartridgeBuilder& cart = scene_cart();
    const SceneRun r = run_script("scenes_final", cart, final_script(), {"gallery", "credits"}, 600);
    const FullRecord* gallery = record_of(r, "gallery");
    const FullRecord* credits = record_of(r, "credits");
    ASSERT_NE(gallery, nullptr);
    ASSERT_NE(credits, nullptr);

    // Gallery: the raster effect, the first picture up at the front of the OAM with its
    // sprite palettes, as bank 13 holds them.
    {
        const std::vector<uint8_t>& ram = gallery->ram;
        ASSERT_EQ(ram[screen_mode], 0x0F) << script_log(r);
        EXPECT_EQ(ram[irq_scanline], 0x40);
        EXPECT_GT(ram[obj_work_a], 0);
        EXPECT_LT(ram[obj_work_a], 0xA0);
        ASSERT_EQ(ram[obj_work_c], 1) << "the first picture";
        const int bytes = ram[obj_work_d];
        EXPECT_GT(bytes, 0) << "the picture has sprites";
        EXPECT_GE(ram[oam_index], bytes) << "the objects are drawn after the picture";
        const uint16_t list = static_cast<uint16_t>(rom(kPictureBank, kPictureLow) |
                                                    rom(kPictureBank, kPictureHigh) << 8);
        for (int i = 0; i < bytes; ++i)
            EXPECT_EQ(ram[oam_buffer + i], rom(kPictureBank, list + i)) << "byte " << i;
        EXPECT_EQ(rom(kPictureBank, list + bytes), 0xFF) << "the whole list is up";
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(ram[palette_buffer + 0x18 + i], rom(kPictureBank, kPicturePalettes + i));
    }

    // Credits: bank 15's roll, its twelve drifting sprites, the last line written in its row
    // of name table $2400 (blanks, characters, blanks to 32 tiles).
    {
        const std::vector<uint8_t>& ram = credits->ram;
        ASSERT_EQ(ram[prg_r7], kCreditsBank) << script_log(r);
        EXPECT_GE(ram[oam_index], 0x30) << "the objects are drawn after the drifting sprites";
        EXPECT_EQ(ram[obj_flags] & 0x80, 0) << "the end scene has not begun";
        const int written = ram[text_index];
        EXPECT_GE(written, 6);
        ASSERT_GT(written, 0);
        for (int k = 0; k < 12; ++k)
            for (int b = 1; b < 4; ++b)
                EXPECT_EQ(ram[oam_buffer + 4 * k + b], rom(kCreditsBank, kCreditsSprites + 4 * k + b))
                    << "sprite " << k << " byte " << b;
        const int last = written - 1;
        const uint16_t line = static_cast<uint16_t>(rom(kCreditsBank, kLineLow + last) |
                                                    rom(kCreditsBank, kLineHigh + last) << 8);
        const int row = rom(kCreditsBank, line);
        const int blanks = rom(kCreditsBank, line + 1) + 1;
        const int chars = rom(kCreditsBank, line + 2) + 1;
        ASSERT_LT(row, 30);
        ASSERT_LE(blanks + chars, 32);
        for (int col = 0; col < 32; ++col) {
            const int want = col >= blanks && col < blanks + chars
                                 ? rom(kCreditsBank, line + 3 + col - blanks)
                                 : 0x24;
            EXPECT_EQ(nt_byte(*credits, static_cast<uint16_t>(0x2400 + 32 * row + col)), want)
                << "line " << last << " row " << row << " column " << col;
        }
    }

    expect_screenshot_matches_render(*gallery, cart, "gallery");
    expect_screenshot_matches_render(*credits, cart, "credits");

    // The map run's picture, the gallery's and the credits' are three different pictures.
    const FullRecord* map = record_of(map_run(), "map");
    ASSERT_NE(map, nullptr);
    const Picture pm = decode_png(map->png), pg = decode_png(gallery->png), pc = decode_png(credits->png);
    ASSERT_FALSE(pm.px.empty() || pg.px.empty() || pc.px.empty());
    EXPECT_NE(pm.px, pg.px);
    EXPECT_NE(pg.px, pc.px);
    EXPECT_NE(pm.px, pc.px);
}

}  // namespace
