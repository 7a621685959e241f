// Grid decoration run as task 0 under the real scheduler and NMI: which positions are erased
// or decorated in each phase, one frame (or X frames) per position, the records that reach
// the name table, and the portrait and centre sprites of each phase.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/kit.h"
#include "tests/support/frontend_grid_tables.h"
#include "tests/support/frontend_services_tables.h"
#include "tests/support/harness.h"

namespace {

using grid_tables::Sample;

constexpr uint8_t kMarker = 0xEE;       // name-table bytes nothing has written
constexpr uint8_t kOtherBank = 0x13;    // prg_r7 of the caller
// Address where run registers task() in the fixed bank. The same value, split into low and high
// byte, goes into the first task entry, so the scheduler and the registration must agree on it.
constexpr uint16_t kTaskAddr = 0xCCE8;

// ---- task rig -----------------------------------------------------------------------------

struct Shot {
    std::array<uint8_t, 40> buffer;  // ppu_update_buffer as the frame's NMI found it
    uint8_t flag;
};
// One entry per frame, so the size of this vector is the number of frames the routine took. The
// tests assert that size before they index into it.
std::vector<Shot> g_shots;
int g_frames = 0;
bool g_runaway = false;
bool g_returned = false;
RoutineFn g_target = nullptr;
uint8_t g_x = 0, g_y = 0;

// Frame callback while Rig::run is active. The update list is copied before frame_run_nmi, so each
// shot holds what the routine queued for that frame and not what is left once the NMI has handled
// it.
void frame_step() {
    Shot s{};
    for (int i = 0; i < 40; ++i) s.buffer[i] = g_ram[ppu_update_buffer + i];
    s.flag = g_ram[ppu_update_flag];
    g_shots.push_back(s);
    frame_run_nmi();
    // The 201st frame marks the run as runaway and asks the scheduler to stop, so a routine that
    // never returns fails in run() instead of hanging. The longest run expected here is 17 frames.
    if (++g_frames > 200) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// Task 0: bank 24 at $8000 and bank $13 at $A000 as the front end has them, then a JSR to the
// routine under test with X and Y set.
void task() {
    // The task sets its own stack pointer to $BF before its first call, since both jsr calls below
    // push on that stack.
    ldx_imm(0xBF);
    txs();
    lda_imm(0x18);
    sta_zp(prg_r6);
    lda_imm(kOtherBank);
    sta_zp(prg_r7);
    // If this call does not come back normally the task ends here with g_returned still false,
    // which run() reports as a failure.
    if (!jsr(0xCCEE, func_FF6B)) return;
    // X and Y are loaded after the bank call, so nothing that runs before the routine under test
    // can change its arguments.
    ldx_imm(g_x);
    ldy_imm(g_y);
    g_returned = jsr(0xCCF5, g_target);
    scheduler_request_stop();
}

// Cartridge shared by both rigs: the sample's tables, record list $0E, and $5A as the first byte
// of bank $13, by which the sprite test recognises that bank at $A000. The list's record is
// address $23F0, a count byte of 0 meaning one byte, the value $77 and the end byte $FF.
CartridgeBuilder grid_cart(const Sample& s) {
    CartridgeBuilder cart;
    cart.vertical_mirroring(true);
    s.put(cart);
    // Record list $0E of bank 3: one byte into the attribute table.
    frontend_tables::put_record_list(cart, 0x0E, 0xA700, {0x23, 0xF0, 0x00, 0x77, 0xFF});
    cart.put(kOtherBank, 0xA000, {0x5A});
    return cart;
}

uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }

// Runs a routine as a scheduled task with NMIs, for the tests that look at frames and name tables.
// Each test case builds a new one, so every case starts with marker-filled tables.
struct Rig {
    explicit Rig(const Sample& s) : m(grid_cart(s)) {
        nes_write(0xA000, 0);  // vertical arrangement: $2000 and $2400 are two tables
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 0;  // the grid screen is shown: every frame is committed
        nes_write(0x2000, 0x80);
        // Both name tables are filled after the arrangement was selected above, because
        // ppu_nt_offset depends on the current mirroring. A position that still reads kMarker
        // later was never written.
        for (uint16_t a = 0x2000; a < 0x2800; ++a) g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())] = kMarker;
        // These bits are ORed into the high byte of the record addresses: with 4, an address such
        // as $23F0 becomes $27F0 in table $2400. With 0 the records stay in $2000.
        g_ram[tmp_10] = 4;
    }
    // Runs the routine as task 0; the frames it took are g_shots.size().
    void run(RoutineFn fn, uint8_t x = 0, uint8_t y = 0) {
        // The results live in globals because the callback and the task take no arguments, so each
        // run has to clear them before the scheduler starts.
        g_shots.clear();
        g_frames = 0;
        g_runaway = false;
        g_returned = false;
        g_target = fn;
        g_x = x;
        g_y = y;
        Machine::set_frame_callback(frame_step);
        ScopedRoutine t(kTaskAddr, kFixedBank, task, "grid_task");
        uint16_t e = channel_table;
        // Offset 0 of the channel table is task 0. Its start address is stored low byte first, $E8
        // and then $CC.
        g_ram[e + task_state] = 8;
        g_ram[e + task_b82] = static_cast<uint8_t>(kTaskAddr);
        g_ram[e + task_b83] = static_cast<uint8_t>(kTaskAddr >> 8);
        // Enters the scheduler. Control comes back here after task() or frame_step has requested
        // the stop.
        m.call(func_FEAA);
        Machine::set_frame_callback(nullptr);
        EXPECT_FALSE(g_runaway);
        EXPECT_TRUE(g_returned);
    }
    Machine m;
};

// The 4x4 area at `a` (name table $2400) holds `tile` everywhere, or the tiles given.
void expect_area(uint16_t a, const std::array<uint8_t, 16>& tiles, const char* what, int p) {
    // Rows are 32 bytes apart in the name table but 4 apart in the tile array: row 2, column 1 is
    // address + 65 and tiles[9]. ORing in $0400 means only table $2400 is looked at, whichever
    // table the address names.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(vram(static_cast<uint16_t>((a | 0x0400) + 32 * r + c)), tiles[4 * r + c])
                << what << " position " << p << " row " << r << " column " << c;
}
std::array<uint8_t, 16> filled(uint8_t t) {
    std::array<uint8_t, 16> a{};
    a.fill(t);
    return a;
}
// First record address of a frame's list.
uint16_t first_record(const Shot& s) { return static_cast<uint16_t>(s.buffer[0] << 8 | s.buffer[1]); }

// The frame template's three bytes for position p are in name table $2400.
bool template_drawn(const Sample& s, int p) {
    // The third byte lies $E0 = 7 * 32 further on, seven rows straight below the first.
    uint16_t base = static_cast<uint16_t>((s.base_hi[p] << 8 | s.base_lo[p]) | 0x0400);
    return vram(base) == 0x61 && vram(static_cast<uint16_t>(base + 1)) == 0x62 &&
           vram(static_cast<uint16_t>(base + 0xE0)) == 0x63;
}

// ---- erase and decorate ----------------------------------------------------------------------

struct EraseCase {
    // Value for progress_count, read as bits. $21 has bits 0 and 5 set and erases positions 0 and
    // 6: past the centre, the bit number is one less than the position.
    uint8_t count;
    std::vector<int> erased;  // in the order of their frames
};

TEST(GridDecoration, FirstPhaseErasesClearedPortraitsOneFrameEachFromEightDown) {
    const Sample s;
    const EraseCase cases[] = {
        {0x00, {}},
        {0x21, {6, 0}},
        {0xFF, {8, 7, 6, 5, 3, 2, 1, 0}},  // the centre's 0 mask never erases in phase 0
    };
    for (const EraseCase& c : cases) {
        Rig rig(s);
        g_ram[progress_flags] = 0;
        g_ram[progress_count] = c.count;
        rig.run(func_995C_b12);
        // A fatal assert, because the loop below indexes g_shots by the expected count. The case
        // with count 0 must take no frame at all.
        ASSERT_EQ(g_shots.size(), c.erased.size()) << "count " << int(c.count);
        for (size_t i = 0; i < c.erased.size(); ++i) {
            int p = c.erased[i];
            const Shot& f = g_shots[i];
            EXPECT_EQ(f.flag, 0xFF);
            // Each row is a 7-byte record: address high, address low, count 3 for four tiles, then
            // the tiles. Four rows fill bytes 0 to 27, which puts the end byte at 28. The high
            // byte is the same for every row, so the sample's area low bytes must not carry when
            // $60 is added.
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(f.buffer[7 * r], s.area_hi[p] | 4);
                EXPECT_EQ(f.buffer[7 * r + 1], static_cast<uint8_t>(s.area_lo[p] + 0x20 * r));
                EXPECT_EQ(f.buffer[7 * r + 2], 3);
            }
            EXPECT_EQ(f.buffer[28], 0xFF);
        }
        // The name table is checked for all nine positions, so an erase at a wrong position shows
        // up as well as a missing one.
        for (int p = 0; p < 9; ++p) {
            bool erased = false;
            for (int e : c.erased) erased |= e == p;
            expect_area(s.area(p), filled(erased ? 0x24 : kMarker), "erase", p);
            EXPECT_FALSE(template_drawn(s, p)) << p;
        }
        EXPECT_EQ(vram(0x27C0 | s.attribute_lo[0]), kMarker);  // no corner attribute
    }
}

TEST(GridDecoration, SecondPhaseDrawsTemplatesThenCornersThenErases) {
    const Sample s;
    // The two counts differ at the centre too: $0F leaves position 4 alone, while $FF erases it in
    // this phase, unlike in phase 0.
    for (uint8_t count : {uint8_t{0x0F}, uint8_t{0xFF}}) {
        Rig rig(s);
        g_ram[progress_flags] = 0x09;
        g_ram[progress_count] = count;
        rig.run(func_995C_b12);
        std::vector<int> erased = count == 0xFF ? std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}
                                                : std::vector<int>{3, 2, 1, 0};
        // Four template frames and four corner frames come first, then one per erased position: 8
        // + 4 = 12 frames for $0F and 8 + 9 = 17 for $FF.
        ASSERT_EQ(g_shots.size(), 8 + erased.size()) << int(count);
        // Frames 0-3: templates at 1, 3, 5, 7; frames 4-7: corner pictures at 0, 2, 6, 8.
        const int templates[] = {1, 3, 5, 7};
        const int corners[] = {0, 2, 6, 8};
        for (int i = 0; i < 4; ++i) {
            int p = templates[i];
            EXPECT_EQ(first_record(g_shots[i]), (s.base_hi[p] << 8 | s.base_lo[p]) | 0x0400) << p;
            // The second record's low offset carried into its high byte.
            EXPECT_EQ(g_shots[i].buffer[5], (s.base_hi[p] | 4) + 1) << p;
            // The first record takes bytes 0 to 4 (address, count, two tiles) and the second bytes
            // 5 to 8 (address, count, one tile), so the end byte is at 9. The carry expected above
            // needs sample base low bytes of at least $20 at these positions.
            EXPECT_EQ(g_shots[i].buffer[6], static_cast<uint8_t>(s.base_lo[p] + 0xE0)) << p;
            EXPECT_EQ(g_shots[i].buffer[9], 0xFF);
            p = corners[i];
            const Shot& f = g_shots[4 + i];
            EXPECT_EQ(first_record(f), s.area(p) | 0x0400) << p;
            // The attribute record follows the four 7-byte rows, so it starts at byte 28: address,
            // count 0 for one byte, the value $55, end.
            const uint8_t attr[] = {0x27, static_cast<uint8_t>(0xC0 | s.attribute_lo[p]), 0x00, 0x55, 0xFF};
            for (int k = 0; k < 5; ++k) EXPECT_EQ(f.buffer[28 + k], attr[k]) << p << " " << k;
            EXPECT_EQ(vram(0x27C0 | s.attribute_lo[p]), 0x55) << p;
        }
        for (size_t i = 0; i < erased.size(); ++i)
            EXPECT_EQ(first_record(g_shots[8 + i]), s.area(erased[i]) | 0x0400);
        for (int p = 0; p < 9; ++p) {
            // Templates are expected at odd positions even where the area was erased, so erasing
            // must leave the three template bytes alone.
            bool is_template = p % 2 == 1;
            EXPECT_EQ(template_drawn(s, p), is_template) << p;
            bool cleared = false;
            for (int e : erased) cleared |= e == p;
            bool corner = p == 0 || p == 2 || p == 6 || p == 8;
            // Cleared is tested before corner because the erases run last: a cleared corner ends
            // up blank and its picture is gone.
            expect_area(s.area(p), cleared ? filled(0x24) : corner ? s.corner_tiles : filled(kMarker),
                        "second phase", p);
        }
    }
}

TEST(GridDecoration, FinalPhaseFramesEveryPositionErasesTheCentreAndDrawsTheCentrePicture) {
    const Sample s;
    Rig rig(s);
    g_ram[progress_flags] = 0x12;
    // No bit is set in the count, yet the centre is still erased in this phase, at frame 12, just
    // before its picture is drawn.
    g_ram[progress_count] = 0x00;
    rig.run(func_995C_b12);
    // Templates at 1, 3, 5, 7 and 0, 2, 6, 8; corners; the centre erased; the centre picture;
    // one more frame for record list $0E.
    ASSERT_EQ(g_shots.size(), 15u);
    const int order[] = {1, 3, 5, 7, 0, 2, 6, 8};
    // Frames 0 to 7 are the templates and 8 to 11 the corners, whose contents are checked through
    // the name table at the end of the test.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(first_record(g_shots[i]), (s.base_hi[order[i]] << 8 | s.base_lo[order[i]]) | 0x0400);
    EXPECT_EQ(first_record(g_shots[12]), s.area(4) | 0x0400);
    // The centre picture's frame: four rows, its attribute record with the table bits, end.
    const Shot& c = g_shots[13];
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(c.buffer[7 * r], s.centre_hi | 4);
        EXPECT_EQ(c.buffer[7 * r + 1], static_cast<uint8_t>(s.centre_lo + 0x20 * r));
        EXPECT_EQ(c.buffer[7 * r + 2], 3);
    }
    // A count byte of 1 means two attribute bytes, so $AA lands at $27D3 and $BB at $27D4.
    const uint8_t attr[] = {0x27, 0xD3, 0x01, 0xAA, 0xBB, 0xFF};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(c.buffer[28 + k], attr[k]) << k;
    // The last frame flushes list $0E into the same table.
    EXPECT_EQ(first_record(g_shots[14]), 0x27F0);
    EXPECT_EQ(vram(0x27F0), 0x77);
    for (int p = 0; p < 9; ++p) EXPECT_EQ(template_drawn(s, p), p != 4) << p;
    // The picture is drawn after the erase, so its tiles and not the blank tile must be left at
    // the centre.
    expect_area(static_cast<uint16_t>(s.centre_hi << 8 | s.centre_lo), s.centre_tiles, "centre", 4);
    EXPECT_EQ(vram(0x27D3), 0xAA);
    EXPECT_EQ(vram(0x27D4), 0xBB);
    for (int p : {0, 2, 6, 8}) expect_area(s.area(p), s.corner_tiles, "corner", p);
}

TEST(GridDecoration, FrameTemplatesWaitXFramesPerPositionAndSkipTheCentre) {
    const Sample s;
    Rig rig(s);
    // Overrides the 4 set by the rig, which sends the records to table $2000 and lets the checks
    // below tell the two tables apart.
    g_ram[tmp_10] = 0;
    rig.run(func_970B_b12, /*x=*/3, /*y=*/0);
    // Four positions at X = 3 frames each. The loop expects the same first record in all three
    // frames of a position, so the list's address bytes must stay in the buffer while the routine
    // waits.
    ASSERT_EQ(g_shots.size(), 12u);
    const int order[] = {0, 2, 6, 8};
    for (int i = 0; i < 4; ++i)
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(first_record(g_shots[3 * i + w]), s.base_hi[order[i]] << 8 | s.base_lo[order[i]]);
    // The frame count passed in X is still in tmp_0f when the routine returns.
    EXPECT_EQ(g_ram[tmp_0f], 3);
    // Name table $2000 this time; $2400 untouched.
    uint16_t b0 = static_cast<uint16_t>(s.base_hi[0] << 8 | s.base_lo[0]);
    EXPECT_EQ(vram(b0), 0x61);
    EXPECT_EQ(vram(b0 | 0x0400), kMarker);
    EXPECT_EQ(vram(static_cast<uint16_t>(s.base_hi[4] << 8 | s.base_lo[4])), kMarker);
}

TEST(GridDecoration, CornerPicturesWaitXFramesPerCorner) {
    const Sample s;
    Rig rig(s);
    rig.run(func_9762_b12, /*x=*/2);
    ASSERT_EQ(g_shots.size(), 8u);
    const int order[] = {0, 2, 6, 8};
    // Two frames per corner, so i / 2 selects it: frames 4 and 5 both belong to corner 6. The
    // rig's tmp_10 of 4 still applies, hence table $2400.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(first_record(g_shots[i]), s.area(order[i / 2]) | 0x0400);
    for (int p = 0; p < 9; ++p) {
        bool corner = p == 0 || p == 2 || p == 6 || p == 8;
        expect_area(s.area(p), corner ? s.corner_tiles : filled(kMarker), "corner", p);
    }
}

// ---- sprites ------------------------------------------------------------------------------------

struct SpriteRig {
    // Calls the sprite routines directly, without scheduler or frames, so the constructor itself
    // does what the task does in Rig: it maps the banks, fills their shadows and sets the stack
    // pointer.
    explicit SpriteRig(const Sample& s) : m(grid_cart(s)) {
        m.map_prg(0x18, kOtherBank);
        g_ram[prg_r6] = 0x18;
        g_ram[prg_r7] = kOtherBank;
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        // XOR with a constant gives every one of the 256 bytes a different value, so a byte that
        // was moved or overwritten by mistake is noticed.
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(0xE0 ^ i);
        for (int i = 0; i < 32; ++i) g_ram[palette_buffer + i] = g_ram[palette_base + i] = 0x0F;
        g_cpu.S = 0xBF;
    }
    Machine m;
};

// Must use the same formula as the seeding in SpriteRig, or every untouched sprite would fail its
// check.
uint8_t oam_before(int i) { return static_cast<uint8_t>(0xE0 ^ i); }

// Describes the expected OAM as layers over the seeded bytes: image copy, hidden sprites, then the
// centre sprites.
struct SpriteCase {
    const char* what;
    uint8_t flags, count;
    int first_copied;              // first sprite copied from the image
    std::vector<int> hidden;       // sprites whose y is $F8
    bool centre_sprites;
};

TEST(GridDecoration, PortraitSpritesCopyTheImageAndHideClearedPositions) {
    const Sample s;
    const SpriteCase cases[] = {
        {"phase 0", 0x00, 0x05, 0, {38, 40}, false},
        {"phase 0, all cleared", 0x00, 0xFF, 0, {38, 39, 40, 41, 43, 44, 45, 46, 47, 48, 49, 50}, false},
        {"phase 9", 0x09, 0x90, 38, {43, 46, 47, 48, 49, 50}, false},
        {"phase 9, all cleared", 0x09, 0xFF, 38, {38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}, false},
        {"final phase", 0x12, 0x00, 38, {42}, true},
    };
    for (const SpriteCase& c : cases) {
        SpriteRig rig(s);
        g_ram[progress_flags] = c.flags;
        g_ram[progress_count] = c.count;
        // Seeds for the phase 0 case, which must leave the bank and the flag as they are. The
        // later phases must change both.
        g_ram[chr_bank_shadow + 1] = 0x42;
        g_ram[chr_update_flag] = 0;
        ASSERT_TRUE(jsr(0xC000, func_99FA_b12)) << c.what;
        // The order of the conditions matters. Hiding replaces only byte 0, the y, and keeps the
        // other three bytes from the image. Sprites 51 to 54 keep their seed in every case, and in
        // later phases so do sprites 0 to 37.
        for (int sp = 0; sp < 64; ++sp) {
            bool hidden = false;
            for (int h : c.hidden) hidden |= h == sp;
            for (int b = 0; b < 4; ++b) {
                int i = 4 * sp + b;
                uint8_t want = oam_before(i);
                if (sp >= c.first_copied && sp <= 50) want = s.oam_image[i];
                if (hidden && b == 0) want = 0xF8;
                // Sprite 55 starts at byte 4 * 55 = 220 = $DC, so the centre's data runs from
                // there to the end of OAM: nine sprites, 36 bytes.
                if (c.centre_sprites && sp >= 55) want = s.centre_sprites[i - 0xDC];
                EXPECT_EQ(g_ram[oam_buffer + i], want) << c.what << " sprite " << sp << " byte " << b;
            }
        }
        bool later = c.flags != 0;
        EXPECT_EQ(g_ram[chr_bank_shadow + 1], later ? 0x74 : 0x42) << c.what;
        EXPECT_EQ(g_ram[chr_update_flag], later ? 0xFF : 0x00) << c.what;
        for (int i = 0; i < 16; ++i) {
            // The later phases replace the background half in both the buffer and the base copy.
            // The sprite half changes only when the centre sprites are drawn.
            uint8_t bg = later ? s.phase_palettes[i] : 0x0F;
            EXPECT_EQ(g_ram[palette_buffer + i], bg) << c.what;
            EXPECT_EQ(g_ram[palette_base + i], bg) << c.what;
            uint8_t sp = c.centre_sprites ? s.centre_palettes[i] : 0x0F;
            EXPECT_EQ(g_ram[palette_buffer + 16 + i], sp) << c.what;
            EXPECT_EQ(g_ram[palette_base + 16 + i], sp) << c.what;
        }
        EXPECT_EQ(g_ram[palette_upload_flag], later ? 0xFF : 0x00) << c.what;
        // The caller's bank is back at $A000.
        EXPECT_EQ(g_ram[prg_r7], kOtherBank);
        EXPECT_EQ(nes_read(0xA000), 0x5A) << c.what;
    }
}

TEST(GridDecoration, CentreSpritesKeepY) {
    const Sample s;
    SpriteRig rig(s);
    // Arbitrary register values that the call must hand back unchanged. Y is also expected in
    // tmp_00 afterwards, so a caller cannot keep anything of its own there.
    g_cpu.Y = 0x37;
    g_cpu.X = 0x81;
    ASSERT_TRUE(jsr(0xC000, func_9A87_b12));
    EXPECT_EQ(g_cpu.Y, 0x37);
    EXPECT_EQ(g_cpu.X, 0x81);
    EXPECT_EQ(g_ram[tmp_00], 0x37);
    // Called on its own, the routine may write only the last 36 bytes of OAM. The portrait sprites
    // below $DC keep their seed.
    for (int i = 0; i < 0xDC; ++i) EXPECT_EQ(g_ram[oam_buffer + i], oam_before(i)) << i;
    for (int i = 0; i < 36; ++i) EXPECT_EQ(g_ram[oam_buffer + 0xDC + i], s.centre_sprites[i]) << i;
    for (int i = 0; i < 16; ++i) {
        // The background half of the palette buffer must stay at its seed, since only the 16
        // sprite colours belong to the centre.
        EXPECT_EQ(g_ram[palette_buffer + i], 0x0F);
        EXPECT_EQ(g_ram[palette_buffer + 16 + i], s.centre_palettes[i]);
        EXPECT_EQ(g_ram[palette_base + 16 + i], s.centre_palettes[i]);
    }
    EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
}

}  // namespace
