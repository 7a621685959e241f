// The object services run together for a few dozen frames as the game runs them: a task on
// the real scheduler makes one object-engine pass per frame and ends the frame through the
// kernel (which draws every object), while the frame callback runs the NMI. The behaviours
// are small test routines at the addresses the cartridge's pointer tables give; they call
// the movers, gravity, the aim, the facing and the platform test by JSR. Positions follow
// the speeds, objects appear in the OAM buffer where they stand, the contact and shot tests
// take effect, and two runs from one start agree on RAM and OAM in every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/objects/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

constexpr int kFrames = 24;
constexpr int kFixed8k = 31;
constexpr uint16_t kAiLo = 0x83C7, kAiHi = 0x84C7;          // bank 28, by obj_type
constexpr uint16_t kDamagePtrLo = 0x83AF, kDamagePtrHi = 0x83BB;  // bank 28, by weapon
constexpr uint16_t kContactH = 0xFB3B, kContactW = 0xFB5B;  // fixed bank, by box
constexpr uint16_t kShotH = 0xFC03, kShotW = 0xFC23;
constexpr uint16_t kTaskAddr = 0xCCE8;

// Slots and types of the cast.
constexpr int kShot = 2, kWalker = 4, kFaller = 5, kPlatform = 6, kAimer = 7;
constexpr int kToucher = 20, kTarget = 21;
constexpr uint8_t kShotType = 0x01, kWalkerType = 0x10, kFallerType = 0x11,
                  kPlatformType = 0x12, kAimerType = 0x13, kToucherType = 0x14,
                  kTargetType = 0x15;

// Behaviours live in bank 29 at $A000 (16 KB bank 14 of the dispatcher's keys).
constexpr uint16_t kBehShot = 0xA100, kBehWalker = 0xA140, kBehFaller = 0xA180,
                   kBehPlatform = 0xA1C0, kBehAimer = 0xA200, kBehIdle = 0xA240;

// Each type draws animation a = type & $0F + 1 whose one metasprite shows tile $40 + a at
// the object's own position; the walker's animation alternates two metasprites.
uint8_t anim_of(uint8_t type) { return static_cast<uint8_t>((type & 0x0F) + 1); }
uint8_t tile_of_anim(uint8_t a) { return static_cast<uint8_t>(0x40 + a); }
constexpr uint8_t kWalkerSecondTile = 0x7F;

CartridgeBuilder run_cart() {
    CartridgeBuilder c;
    auto ptr = [&](int bank, uint16_t lo, uint16_t hi, int i, uint16_t to) {
        c.put(bank, static_cast<uint16_t>(lo + i), {static_cast<uint8_t>(to)});
        c.put(bank, static_cast<uint16_t>(hi + i), {static_cast<uint8_t>(to >> 8)});
    };
    ptr(28, kAiLo, kAiHi, kShotType, kBehShot);
    ptr(28, kAiLo, kAiHi, kWalkerType, kBehWalker);
    ptr(28, kAiLo, kAiHi, kFallerType, kBehFaller);
    ptr(28, kAiLo, kAiHi, kPlatformType, kBehPlatform);
    ptr(28, kAiLo, kAiHi, kAimerType, kBehAimer);
    ptr(28, kAiLo, kAiHi, kToucherType, kBehIdle);
    ptr(28, kAiLo, kAiHi, kTargetType, kBehIdle);
    // Animations and metasprites (bank 26), one zero offset set (bank 25, sets 7 and 8).
    for (uint8_t a = 1; a <= 6; ++a) {
        uint16_t rec = static_cast<uint16_t>(0x8400 + 0x10 * a);
        ptr(26, 0x8000, 0x8080, a, rec);
        ptr(26, 0x8100, 0x8200, a, static_cast<uint16_t>(0x8600 + 0x10 * a));
        c.put(26, static_cast<uint16_t>(0x8600 + 0x10 * a), {0x00, 0x07, tile_of_anim(a), 0x01});
        if (a == anim_of(kWalkerType)) {
            c.put(26, rec, {0x01, 0x01, a, 0x20});  // two frames, each shown for two frames
        } else {
            c.put(26, rec, {0x00, 0x00, a});
        }
    }
    ptr(26, 0x8100, 0x8200, 0x20, 0x8700);
    c.put(26, 0x8700, {0x00, 0x07, kWalkerSecondTile, 0x01});
    ptr(25, 0xBE00, 0xBF00, 7, 0xA180);
    ptr(25, 0xBE00, 0xBF00, 8, 0xA180);
    c.put(25, 0xA180, {0x00, 0x00});
    // Weapon 0's damage table (bank 10): the shot takes 1 from the target, contact 3 units.
    ptr(28, kDamagePtrLo, kDamagePtrHi, 0, 0xA000);
    c.put(10, static_cast<uint16_t>(0xA000 + kToucherType), {0x03});
    c.put(10, static_cast<uint16_t>(0xA000 + kTargetType), {0x01});
    // Box 3: contact and shot boxes 8 x 8 half sizes; box 4: a platform 16 wide, 8 high.
    c.put(kFixed8k, kContactH + 3, {8});
    c.put(kFixed8k, kContactW + 3, {8});
    c.put(kFixed8k, kShotH + 3, {8});
    c.put(kFixed8k, kShotW + 3, {8});
    c.put(kFixed8k, kContactH + 4, {8});
    c.put(kFixed8k, kContactW + 4, {16});
    return c;
}

// ---- behaviours ------------------------------------------------------------------------
// Each returns by RTS with X = its slot, as the engine expects.

void beh_shot() {  // flies right by its speed
    ENTER_ROUTINE();
    if (!jsr(0xA100, func_F71D)) return;
    return rts();
}

void beh_walker() {  // walks right by its speed, turned toward the player
    ENTER_ROUTINE();
    if (!jsr(0xA140, func_F71D)) return;
    if (!jsr(0xA143, func_F869)) return;
    if (!jsr(0xA146, func_F883)) return;
    return rts();
}

void beh_faller() {  // gravity mover: rises by the signed y speed, gravity pulls it down
    ENTER_ROUTINE();
    if (!jsr(0xA180, func_F797)) return;
    return rts();
}

void beh_platform() {  // asks whether the player stands on a platform; keeps the answer
    ENTER_ROUTINE();
    ldx_imm(0x00);
    if (!jsr(0xA1C2, func_F97E)) return;
    ldx_zp(engine_slot);
    lda_imm(0x00);
    rol_a();
    sta_absx(obj_work_a);
    lda_zp(tmp_11);
    sta_absx(obj_work_b);
    return rts();
}

void beh_aimer() {  // aims at the player once at 2.0 px per frame, then flies that way
    ENTER_ROUTINE();
    lda_absx(obj_work_a);
    if (bne()) goto l_fly;
    lda_imm(0x00);
    sta_zp(tmp_02);
    lda_imm(0x02);
    sta_zp(tmp_03);
    if (!jsr(0xA20A, func_FC63)) return;
    sta_absx(obj_work_a);
l_fly:
    lda_absx(obj_work_a);
    lsr_a();
    if (bcc()) goto l_left;
    if (!jsr(0xA214, func_F71D)) return;
    goto l_vertical;
l_left:
    if (!jsr(0xA219, func_F73B)) return;
l_vertical:
    lda_absx(obj_work_a);
    and_imm(0x04);
    if (beq()) goto l_up;
    if (!jsr(0xA222, func_F759)) return;
    return rts();
l_up:
    if (!jsr_addr(0xA227, 0xF779)) return;
    return rts();
}

void beh_idle() {
    ENTER_ROUTINE();
    return rts();
}

// ---- the task and the frame -----------------------------------------------------------

struct Pos {
    uint8_t x, x_screen, y, y_screen;
};
struct FrameRecord {
    uint64_t hash;
    Pos pos[32];
    uint8_t oam[256];
    uint8_t flags[32];
};

std::vector<FrameRecord> g_records;
std::vector<std::vector<Pos>> g_after_pass;  // positions right after each engine pass
std::vector<uint16_t> g_faller_speed;        // obj_yspeed:sub of the faller after each pass
std::vector<uint8_t> g_target_hp;            // the shot's target's hit points after each pass
std::vector<uint8_t> g_shot_flags;           // obj_flags of the shot after each pass
std::vector<uint8_t> g_energy;               // the player's life units after each pass
int g_frames = 0;
bool g_runaway = false;

uint64_t fnv(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

void frame_step() {
    FrameRecord r{};
    r.hash = fnv(0xCBF29CE484222325ull, g_ram, 0x800);
    for (int s = 0; s < 32; ++s) {
        r.pos[s] = Pos{g_ram[obj_x + s], g_ram[obj_x_screen + s], g_ram[obj_y + s],
                       g_ram[obj_y_screen + s]};
        r.flags[s] = g_ram[obj_flags + s];
    }
    for (int i = 0; i < 256; ++i) r.oam[i] = g_ram[oam_buffer + i];
    g_records.push_back(r);
    frame_run_nmi();
    if (++g_frames > 200) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// Task 0: one engine pass with banks 28/29 mapped, then the kernel's end of frame.
void task() {
    ldx_imm(0xBF);
    txs();
    for (int f = 0; f < kFrames; ++f) {
        lda_imm(28);
        sta_zp(prg_r6);
        lda_imm(29);
        sta_zp(prg_r7);
        if (!jsr(0xCCEC, func_FF6B)) return;
        if (!jsr_addr(0xCCEF, 0x8000)) return;
        std::vector<Pos> p(32);
        for (int s = 0; s < 32; ++s)
            p[s] = Pos{g_ram[obj_x + s], g_ram[obj_x_screen + s], g_ram[obj_y + s],
                       g_ram[obj_y_screen + s]};
        g_after_pass.push_back(p);
        g_faller_speed.push_back(static_cast<uint16_t>(g_ram[obj_yspeed + kFaller] << 8 |
                                                       g_ram[obj_yspeed_sub + kFaller]));
        g_target_hp.push_back(g_ram[obj_hp + kTarget]);
        g_shot_flags.push_back(g_ram[obj_flags + kShot]);
        g_energy.push_back(g_ram[weapon_energy]);
        jsr_task(0xCCF2, func_FF57);
    }
    scheduler_request_stop();
}

void put_object(int slot, uint8_t type, uint8_t x, uint8_t y, uint8_t hit_attr,
                uint8_t sprite_flags = 0x80) {
    g_ram[obj_flags + slot] = 0x80;
    g_ram[obj_type + slot] = type;
    g_ram[obj_x + slot] = x;
    g_ram[obj_y + slot] = y;
    g_ram[obj_hit_attr + slot] = hit_attr;
    g_ram[obj_sprite_flags + slot] = sprite_flags;
    g_ram[obj_anim + slot] = anim_of(type);
}

// Player at ($80, $90) and the cast around it, run for kFrames passes; fills the records.
void run_once() {
    g_records.clear();
    g_after_pass.clear();
    g_faller_speed.clear();
    g_target_hp.clear();
    g_shot_flags.clear();
    g_energy.clear();
    g_frames = 0;
    g_runaway = false;
    Machine m(run_cart());
    Machine::set_frame_callback(frame_step);
    ScopedRoutine t(kTaskAddr, kFixedBank, task, "run_task");
    ScopedRoutine b1(kBehShot, 14, beh_shot, "beh_shot");
    ScopedRoutine b2(kBehWalker, 14, beh_walker, "beh_walker");
    ScopedRoutine b3(kBehFaller, 14, beh_faller, "beh_faller");
    ScopedRoutine b4(kBehPlatform, 14, beh_platform, "beh_platform");
    ScopedRoutine b5(kBehAimer, 14, beh_aimer, "beh_aimer");
    ScopedRoutine b6(kBehIdle, 14, beh_idle, "beh_idle");
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[nmi_enable] = 0x80;
    g_ram[frame_busy] = 1;
    nes_write(0x2000, 0x80);
    g_ram[weapon] = 0;
    g_ram[weapon_energy] = 0x9C;
    g_ram[stage] = 1;
    put_object(0, 0x00, 0x80, 0x90, 0x03);
    g_ram[obj_anim] = 6;
    put_object(kShot, kShotType, 0x20, 0x50, 0x01);
    g_ram[obj_xspeed + kShot] = 3;
    put_object(kWalker, kWalkerType, 0x10, 0x30, 0x00);
    g_ram[obj_xspeed + kWalker] = 1;
    g_ram[obj_xspeed_sub + kWalker] = 0x80;
    put_object(kFaller, kFallerType, 0xC0, 0x20, 0x00);
    put_object(kPlatform, kPlatformType, 0x84, 0x98, 0x04, 0x82);
    put_object(kAimer, kAimerType, 0x30, 0x40, 0x00);
    put_object(kToucher, kToucherType, 0x84, 0x8C, 0x80 | 3);
    put_object(kTarget, kTargetType, 0x38, 0x50, 0x40 | 3);
    g_ram[obj_hp + kTarget] = 2;
    uint16_t e = channel_table;
    g_ram[e + task_state] = 8;
    g_ram[e + task_b82] = static_cast<uint8_t>(kTaskAddr);
    g_ram[e + task_b83] = static_cast<uint8_t>(kTaskAddr >> 8);
    m.call(func_FEAA);
    Machine::set_frame_callback(nullptr);
    EXPECT_FALSE(g_runaway);
}

bool drawn(const FrameRecord& r, uint8_t tile, const Pos& p) {
    for (int i = 0; i < 256; i += 4)
        if (r.oam[i + 1] == tile && r.oam[i] == p.y && r.oam[i + 3] == p.x) return true;
    return false;
}

TEST(ObjectServicesRun, MoveDrawCollideAndRepeatExactly) {
    run_once();
    ASSERT_EQ(g_after_pass.size(), static_cast<size_t>(kFrames));
    ASSERT_GE(g_records.size(), static_cast<size_t>(kFrames));
    const auto& p = g_after_pass;

    // The walker: 1.5 px per frame to the right.
    for (int f = 0; f < kFrames; ++f) {
        uint32_t pos = 0x1000 + 0x180 * (f + 1);
        EXPECT_EQ(p[f][kWalker].x, static_cast<uint8_t>(pos >> 8)) << f;
    }
    // Facing: the player is to its right all along, so obj_dir is 1 and the mirror bit set.
    EXPECT_EQ(g_ram[obj_dir + kWalker], 1);
    EXPECT_EQ(g_ram[obj_sprite_flags + kWalker] & 0x40, 0x40);

    // The faller: speed drops by gravity ($55) per pass, the line by the old speed.
    int32_t y = 0x2000, speed = 0;
    for (int f = 0; f < kFrames; ++f) {
        y -= speed;
        speed -= 0x55;
        if (speed < -0x700) speed = -0x700;  // the clamp at -7.0
        EXPECT_EQ(g_faller_speed[f], static_cast<uint16_t>(speed)) << f;
        EXPECT_EQ(p[f][kFaller].y, static_cast<uint8_t>(y >> 8)) << f;
    }

    // The aimer: dx = dy = $50, so the vertical axis is the major one at 2.0 and both
    // distances shrink every frame.
    for (int f = 1; f < kFrames; ++f) {
        EXPECT_GT(p[f][kAimer].x, p[f - 1][kAimer].x) << f;
        EXPECT_EQ(p[f][kAimer].y, static_cast<uint8_t>(0x40 + 2 * (f + 1))) << f;
    }

    // The platform under the player is found every pass with an overlap of at most 8.
    EXPECT_EQ(g_ram[obj_work_a + kPlatform], 1);
    EXPECT_EQ(g_ram[platform_slot], kPlatform);
    EXPECT_LE(g_ram[obj_work_b + kPlatform], 8);

    // Contact: the toucher overlaps the player: hit state and 3 units off the meter in the
    // first pass, and no more while the player is in the hit state.
    for (int f = 0; f < kFrames; ++f) EXPECT_EQ(g_energy[f], 0x99) << f;
    EXPECT_EQ(g_ram[player_state], 0x06);
    EXPECT_EQ(g_ram[weapon_energy], 0x99);

    // The shot (3 px per frame from $20) first comes within the target's 8 px box in pass 5
    // ($32 against $38): that pass frees the shot and takes one hit point, with the hit
    // flash counter in the high bits of obj_hp, which the renderer counts down.
    constexpr int kHitPass = 5;
    for (int f = 0; f < kFrames; ++f) {
        EXPECT_EQ(g_shot_flags[f], f < kHitPass ? 0x80 : 0x00) << f;
        EXPECT_EQ(g_target_hp[f] & 0x1F, f < kHitPass ? 2 : 1) << f;
    }
    EXPECT_NE(g_target_hp[kHitPass] & 0xE0, 0);
    EXPECT_EQ(g_ram[obj_hp + kTarget], 1);

    // Drawing: the frame of each pass has every object in the OAM buffer at the position
    // the pass left, with its tile; the walker shows both its frames over the run.
    bool second_tile_seen = false;
    for (int f = 0; f < kFrames; ++f) {
        const FrameRecord& r = g_records[f];
        const auto& q = p[f];
        for (int s : {kWalker, kFaller, kAimer, kToucher, kTarget}) {
            uint8_t a = anim_of(g_ram[obj_type + s]);
            bool found = drawn(r, tile_of_anim(a), q[s]) ||
                         (s == kWalker && drawn(r, kWalkerSecondTile, q[s]));
            // The flashing target is left out in the frame of its hit.
            bool expected = !(s == kTarget && f == kHitPass);
            EXPECT_EQ(found, expected) << "slot " << s << " frame " << f;
        }
        if (drawn(r, kWalkerSecondTile, q[kWalker])) second_tile_seen = true;
    }
    EXPECT_TRUE(second_tile_seen);
    // The same start gives the same RAM and OAM in every frame.
    std::vector<uint64_t> first;
    for (const auto& r : g_records) first.push_back(r.hash);
    run_once();
    std::vector<uint64_t> second;
    for (const auto& r : g_records) second.push_back(r.hash);
    EXPECT_EQ(first, second);
    EXPECT_GT(first.size(), 0u);
}

}  // namespace
