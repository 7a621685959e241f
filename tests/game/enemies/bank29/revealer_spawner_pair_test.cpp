// The revealer and the alternating spawner pair of bank 29 through the object engine. The
// rig does not run the sprite renderer, so the tests advance the spawners' animation clock
// after each pass as the renderer would (timer + 1; at the hold value the next frame with
// timer 0). Children run a routine that only returns.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Entry points called directly by some tests. They take no C++ arguments: the slot goes in
// g_cpu.X, and other inputs come from g_ram or the other registers.
void func_BB55_b14();
void func_BBBE_b14();
void func_BCA8_b14();
void func_BCF6_b14();
void func_BD05_b14();

namespace {

using behaviour_rig::Rig;

constexpr uint8_t kRevealer = 0x76, kSpawnerA = 0x77, kSpawnerB = 0x78;
constexpr uint8_t kChildA = 0x8D, kChildB = 0x8E, kOther = 0x7E;
// Both spawners sit low in the 16-31 range, and a new object goes into the highest free slot, so
// their first child lands in slot 31 when nothing else is placed.
constexpr int kRevealerSlot = 18, kA = 20, kB = 21;
constexpr uint8_t kFloors[2] = {0x90, 0x60};  // screen $0B, any other
// Spawner B's child speeds by child number 0-2: y fraction, y whole, x fraction, x whole.
constexpr uint8_t kSpread[12] = {0x10, 0x11, 0x12, 0x01, 0x02, 0x03,
                                 0x20, 0x21, 0x22, 0x00, 0x01, 0x02};
// One full animation cycle is therefore 16 ticks, and frame 2 starts 8 ticks after frame 0 timer
// 0. The release frames expected below are built from these two numbers.
constexpr int kHold = 4, kFrames = 4;  // the spawners' animation: 4 frames of 4

constexpr behaviour_rig::SlotReader<> at;
constexpr behaviour_rig::SlotWriter<> set;

CartridgeBuilder pair_cart() {
    // Each type used in an engine pass needs a behaviour address. Type $63 is listed because
    // spawner A turns into it, and the children share the routine at $BCA7 so that they stay where
    // they were made.
    CartridgeBuilder cart = behaviour_rig::cart({{kRevealer, 0xBB55},
                                                 {kSpawnerA, 0xBBBE},
                                                 {kSpawnerB, 0xBCA8},
                                                 {kChildA, 0xBCA7},
                                                 {kChildB, 0xBCA7},
                                                 {kOther, 0xBCA7},
                                                 {0x63, 0xBCA7}});
    // The two floor lines fill $BBBC-$BBBD, directly in front of spawner A's entry at $BBBE.
    cart.put(29, 0xBBBC, {kFloors[0], kFloors[1]});
    cart.put(29, 0xBD59, std::vector<uint8_t>(kSpread, kSpread + 12));
    return cart;
}

struct PairRig : Rig {
    // The player stands at x $40 and the spawners at x $A0, so turning to the player always gives
    // direction 2 (left) in these tests.
    PairRig() : Rig(pair_cart()) { player(0x0040, 0x80); }
    void spawner(int slot, uint8_t type) {
        place(slot, type, 0x00A0, 0x70);
        set(obj_hp, 6, slot);
        set(obj_anim, type == kSpawnerA ? 0x30 : 0x31, slot);
        set(obj_dir, 1, slot);  // facing away from the player until it turns
    }
    // What the renderer does to the spawners' animation after the behaviours have run.
    void tick() {
        // Call this after a pass, never before it: the behaviours must see the frame and timer
        // left by the previous tick. A spawner whose slot is free (bit 7 of obj_flags clear) keeps
        // its clock.
        for (int s : {kA, kB}) {
            if (!(at(obj_flags, s) & 0x80)) continue;
            uint8_t t = static_cast<uint8_t>(at(obj_anim_timer, s) + 1);
            uint8_t f = at(obj_anim_frame, s);
            // With a hold of 4 the timer shows 0, 1, 2, 3: a 3 becomes 4, which restarts it at 0
            // and steps the frame, and frame 3 wraps to 0.
            if (t >= kHold) {
                t = 0;
                f = static_cast<uint8_t>((f + 1) % kFrames);
            }
            set(obj_anim_timer, t, s);
            set(obj_anim_frame, f, s);
        }
    }
};

// ---- revealer ------------------------------------------------------------------------------

TEST(Revealer, FallsWithItsAnimationHeldOntoTheLineItsScreenPicks) {
    // The screens on either side of $0B are tried too, so a comparison by order instead of by
    // equality would fail on one of them.
    for (uint8_t screen : {0x0B, 0x0A, 0x0C}) {
        SCOPED_TRACE(int(screen));
        PairRig rig;
        rig.place(kRevealerSlot, kRevealer, static_cast<uint16_t>(screen << 8 | 0x40), 0x20);
        set(obj_anim, 0x44, kRevealerSlot);
        set(obj_yspeed, 0, kRevealerSlot);
        set(obj_yspeed_sub, 0, kRevealerSlot);
        uint8_t line = kFloors[screen == 0x0B ? 0 : 1];
        for (int f = 0; f < 80; ++f) {
            // Set to a nonzero value before each pass, so the check after it shows that the
            // revealer clears the turn every frame and not just once. The animation timer is set
            // to 1 for the same reason: a 0 afterwards means it was held.
            g_ram[attack_turn] = 5;
            set(obj_anim_timer, 1, kRevealerSlot);
            ASSERT_TRUE(rig.pass());
            EXPECT_EQ(g_ram[attack_turn], 0);
            if (at(obj_y, kRevealerSlot) < line) {
                EXPECT_EQ(at(obj_anim_timer, kRevealerSlot), 0) << f;
            }
            // Holds in every frame, the landing frame included: the fall may overshoot inside the
            // routine, but the position is put back on the line before the pass ends.
            ASSERT_LE(at(obj_y, kRevealerSlot), line) << f;
        }
        EXPECT_EQ(at(obj_y, kRevealerSlot), line);
        EXPECT_EQ(at(obj_anim_timer, kRevealerSlot), 1);  // on the line the animation runs
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(Revealer, RevealsAtTheSecondFrameOfAnimationFrameTwoOnTheLine) {
    struct Case {
        const char* what;
        uint8_t y, frame, timer;
        bool reveal;
    };
    // The line is $60, as x $0140 lies on screen $01. Revealing takes three things in the same
    // call: y past the line, frame 2 and timer 2. Each of the other cases misses exactly one of
    // them.
    const Case cases[] = {
        {"below the line, frame 2 timer 2", 0x61, 2, 2, true},
        {"at the line value: not clamped yet", 0x60, 2, 2, false},
        {"timer 1", 0x61, 2, 1, false},
        {"frame 1", 0x61, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PairRig rig;
        rig.place(kRevealerSlot, kRevealer, 0x0140, c.y);
        set(obj_anim, 0x44, kRevealerSlot);
        set(obj_anim_frame, c.frame, kRevealerSlot);
        set(obj_anim_timer, c.timer, kRevealerSlot);
        set(obj_yspeed, 0, kRevealerSlot);
        set(obj_yspeed_sub, 0, kRevealerSlot);
        // An object in use with bit 2 of its sprite flags set. The reveal clears that bit and
        // keeps the rest: $C5 becomes $C1.
        rig.place(30, kOther, 0x0010, 0x10);
        set(obj_sprite_flags, 0xC5, 30);
        set(obj_flags, 0x00, 29);
        set(obj_sprite_flags, 0x04, 29);  // a free slot is left alone
        rig.place(12, kOther, 0x0010, 0x10);  // below slot 16: not looked at
        set(obj_sprite_flags, 0x84, 12);
        // One colour everywhere in both palette copies, so any entry the reveal writes stands out.
        for (int i = 0; i < 0x20; ++i) g_ram[palette_buffer + i] = g_ram[palette_base + i] = 0x0F;
        g_ram[palette_upload_flag] = 0;
        ASSERT_TRUE(rig.call(kRevealerSlot, func_BB55_b14));
        EXPECT_EQ(at(obj_y, kRevealerSlot), 0x60);
        const uint8_t colours[3] = {0x20, 0x37, 0x17};
        // The reveal writes entries $0D-$0F of the buffer and of the base copy alike. Entry $0C
        // just before them is checked below to catch a write that starts one too early.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g_ram[palette_buffer + 0x0D + i], c.reveal ? colours[i] : 0x0F);
            EXPECT_EQ(g_ram[palette_base + 0x0D + i], c.reveal ? colours[i] : 0x0F);
        }
        EXPECT_EQ(g_ram[palette_buffer + 0x0C], 0x0F);
        EXPECT_EQ(g_ram[palette_upload_flag], c.reveal ? 0x17 : 0x00);
        // Animation 0 is also the value at which the revealer does nothing, so a reveal happens
        // once and the object then stays idle.
        EXPECT_EQ(at(obj_anim, kRevealerSlot), c.reveal ? 0x00 : 0x44);
        EXPECT_EQ(at(obj_sprite_flags, 30), c.reveal ? 0xC1 : 0xC5);
        EXPECT_EQ(at(obj_sprite_flags, 29), 0x04);
        EXPECT_EQ(at(obj_sprite_flags, 12), 0x84);
        EXPECT_EQ(at(obj_sprite_flags, kRevealerSlot), 0x80);
    }
}

TEST(Revealer, WithAnimationZeroItDoesNothing) {
    PairRig rig;
    rig.place(kRevealerSlot, kRevealer, 0x0140, 0x20);
    // A running revealer would clear this, so the 3 surviving five frames shows that the routine
    // leaves before that step.
    g_ram[attack_turn] = 3;
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_y, kRevealerSlot), 0x20);
    EXPECT_EQ(at(obj_yspeed, kRevealerSlot), 0xFF);  // no gravity step either
    EXPECT_EQ(g_ram[attack_turn], 3);
}

// ---- spawner pair ------------------------------------------------------------------------

struct Release {
    int frame;
    std::vector<uint8_t> types;
};

// Runs both spawners, taking every child away after the pass it was made in; returns the
// releases in order.
std::vector<Release> run_pair(PairRig& rig, int frames) {
    std::vector<Release> out;
    // Frames count from 1, so a release in the very first pass would have frame 1.
    for (int f = 1; f <= frames; ++f) {
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which does not compile in
        // a function that returns a vector.
        EXPECT_TRUE(rig.pass());
        Release r{f, {}};
        for (int s = 31; s >= 16; --s) {
            uint8_t t = at(obj_type, s);
            // The in-use bit has to be tested as well as the type. Taking a child away clears its
            // flags but leaves its type in the slot, so the type alone would count it again in
            // every later pass. The removal itself matters too: a child left in use would show $CF
            // or $D0 and hold both spawners in state 0.
            if ((at(obj_flags, s) & 0x80) && (t == kChildA || t == kChildB)) {
                r.types.push_back(t);
                set(obj_flags, 0, s);
            }
        }
        if (!r.types.empty()) out.push_back(r);
        rig.tick();
    }
    return out;
}

TEST(SpawnerPair, TakeTurnsTwoChildrenOfAThenThreeOfB) {
    PairRig rig;
    rig.spawner(kA, kSpawnerA);
    rig.spawner(kB, kSpawnerB);
    g_ram[attack_turn] = 0;
    std::vector<Release> rel = run_pair(rig, 260);
    const std::vector<uint8_t> a1{kChildA}, b3{kChildB, kChildB, kChildB};
    // ASSERT, because the loop below indexes six releases and must not run on a shorter list.
    ASSERT_GE(rel.size(), 6u);
    const std::vector<uint8_t>* want[6] = {&a1, &a1, &b3, &a1, &a1, &b3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rel[i].types, *want[i]) << "release " << i;
    // A: its first child when its animation first reaches frame 2; the second after the
    // animation came back to frame 0, was held there 60 frames and reached frame 2 again.
    int cycle = kHold * kFrames;
    // Pass 1 takes A from state 0 to state 1 with the timer at 0. Eight ticks later the clock
    // reads frame 2 timer 0, and pass 9 sees it: 1 + 2 * 4 = 9.
    EXPECT_EQ(rel[0].frame, 1 + 2 * kHold);
    // 16 ticks round the animation plus the 60 held frames give 76, so the second child comes in
    // pass 85 and B's three in pass 101.
    EXPECT_EQ(rel[1].frame - rel[0].frame, cycle + 60);
    EXPECT_EQ(rel[2].frame - rel[1].frame, cycle);  // B starts in the frame A hands over
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(SpawnerPair, AnyObjectShowingAChildAnimationHoldsBothInStateZero) {
    struct Case {
        uint8_t anim;
        bool in_use;
        bool blocks;
    };
    // $CF is the animation of A's child and $D0 that of B's; $D1 is the first value past them. The
    // last case shows that a free slot with a leftover $CF does not count.
    const Case cases[] = {{0xCF, true, true}, {0xD0, true, true}, {0xD1, true, false},
                          {0xCF, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anim " << int(c.anim) << " in use " << c.in_use);
        for (uint8_t turn : {0, 1}) {
            PairRig rig;
            rig.spawner(kA, kSpawnerA);
            rig.spawner(kB, kSpawnerB);
            // The type is not a child's, so it is the animation that blocks and not the type.
            rig.place(17, kOther, 0x0010, 0x10);
            set(obj_anim, c.anim, 17);
            if (!c.in_use) set(obj_flags, 0x00, 17);
            set(obj_anim_timer, 3, kA);
            set(obj_anim_timer, 3, kB);
            g_ram[attack_turn] = turn;
            ASSERT_TRUE(rig.pass());
            // Turn 0 belongs to A and turn 1 to B. Without a blocker the one whose turn it is goes
            // to state 1 ($81), while the other stays in state 0 whatever the case.
            int moving = turn == 0 ? kA : kB, waiting = turn == 0 ? kB : kA;
            EXPECT_EQ(at(obj_flags, moving), c.blocks ? 0x80 : 0x81);
            EXPECT_EQ(at(obj_flags, waiting), 0x80);
            EXPECT_EQ(at(obj_anim_timer, kA), 0);  // held while in state 0
            EXPECT_EQ(at(obj_anim_timer, kB), 0);
        }
    }
}

TEST(SpawnerPair, SpawnerAChildTakesItsPositionAndItsNewFacing) {
    PairRig rig;
    rig.spawner(kA, kSpawnerA);
    set(obj_flags, 0x81, kA);
    set(obj_x_screen, 0x02, kA);
    set(obj_anim_frame, 2, kA);
    set(obj_anim_timer, 0, kA);
    // Called directly at the release point (state 1, frame 2, timer 0), so nothing but A runs and
    // the child's fields are read just as A wrote them.
    ASSERT_TRUE(rig.call(kA, func_BBBE_b14));
    EXPECT_EQ(at(obj_dir, kA), 2);  // turned to the player, on its left
    EXPECT_EQ(at(obj_flags, 31), 0x80);
    EXPECT_EQ(at(obj_type, 31), kChildA);
    EXPECT_EQ(at(obj_anim, 31), 0xCF);
    EXPECT_EQ(at(obj_hit_attr, 31), 0xC0);
    EXPECT_EQ(at(obj_hp, 31), 8);
    EXPECT_EQ(at(obj_x, 31), 0xA0);
    EXPECT_EQ(at(obj_x_screen, 31), 0x02);
    EXPECT_EQ(at(obj_y, 31), 0x70);
    EXPECT_EQ(at(obj_dir, 31), 2);
    EXPECT_EQ(at(obj_xspeed, 31), 1);
    EXPECT_EQ(at(obj_xspeed_sub, 31), 0);
    EXPECT_EQ(at(obj_yspeed, 31), 4);
    EXPECT_EQ(at(obj_yspeed_sub, 31), 0);
    EXPECT_EQ(g_cpu.X, kA);
}

TEST(SpawnerPair, SpawnerBMakesThreeChildrenWithTheSpreadSpeedsAndHandsTheTurnBack) {
    PairRig rig;
    rig.spawner(kB, kSpawnerB);
    set(obj_flags, 0x81, kB);
    set(obj_anim_frame, 2, kB);
    set(obj_anim_timer, 0, kB);
    g_ram[attack_turn] = 1;
    ASSERT_TRUE(rig.call(kB, func_BCA8_b14));
    EXPECT_EQ(g_ram[attack_turn], 0);
    EXPECT_EQ(at(obj_dir, kB), 2);
    for (int n = 0; n < 3; ++n) {
        // The loop counts the child number down while slots are handed out from the top, so the
        // two match up: child 2 in slot 31, child 1 in 30, child 0 in 29.
        int slot = 29 + n;  // child 2 first, into slot 31
        SCOPED_TRACE(n);
        EXPECT_EQ(at(obj_flags, slot), 0x80);
        EXPECT_EQ(at(obj_type, slot), kChildB);
        EXPECT_EQ(at(obj_anim, slot), 0xD0);
        EXPECT_EQ(at(obj_anim_frame, slot), 1);
        EXPECT_EQ(at(obj_hp, slot), 1);
        EXPECT_EQ(at(obj_hit_attr, slot), 0xCB);
        EXPECT_EQ(at(obj_x, slot), 0xA0);
        EXPECT_EQ(at(obj_y, slot), 0x70);
        EXPECT_EQ(at(obj_dir, slot), 2);
        // The table holds four groups of three, indexed by child number within each group. Child 2
        // gets y speed $03 with fraction $12 and x speed $02 with fraction $22.
        EXPECT_EQ(at(obj_yspeed_sub, slot), kSpread[n]);
        EXPECT_EQ(at(obj_yspeed, slot), kSpread[3 + n]);
        EXPECT_EQ(at(obj_xspeed_sub, slot), kSpread[6 + n]);
        EXPECT_EQ(at(obj_xspeed, slot), kSpread[9 + n]);
        EXPECT_EQ(at(obj_work_a, slot), 0x1E);
        EXPECT_EQ(at(obj_work_b, slot), 0x1E);
    }
    EXPECT_EQ(g_cpu.X, kB);
}

TEST(SpreadLoop, RunningOutOfSlotsStopsTheLoopAndKeepsTheTurn) {
    struct Case {
        int free_slots;
        uint8_t turn_after;
    };
    // The turn starts at 7, a value the loop does not write, so 7 afterwards means the hand-over
    // was not reached. With two free slots, children 2 and 1 are made and number 0 finds no room.
    const Case cases[] = {{3, 0}, {2, 7}, {0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free_slots);
        PairRig rig;
        rig.spawner(kB, kSpawnerB);
        // Leaves slots 16 up to 16 + free_slots - 1 free and fills the rest; spawner B already
        // holds slot 21.
        for (int s = 16; s < 32; ++s)
            if (s != kB && s >= 16 + c.free_slots) rig.place(s, kOther, 0x0010, 0x10);
        g_ram[attack_turn] = 7;
        // The loop's counter, which is also the number of the child to make next; 2 asks for the
        // full three.
        g_ram[tmp_10] = 2;
        ASSERT_TRUE(rig.call(kB, func_BCF6_b14));
        EXPECT_EQ(g_ram[attack_turn], c.turn_after);
        int made = 0;
        for (int s = 16; s < 32; ++s) made += at(obj_type, s) == kChildB;
        EXPECT_EQ(made, c.free_slots > 3 ? 3 : c.free_slots);
        // The first child made is number 2, into the highest free slot.
        if (c.free_slots) {
            EXPECT_EQ(at(obj_xspeed, 16 + c.free_slots - 1), kSpread[9 + 2]);
        }
        EXPECT_EQ(g_cpu.X, kB);
    }
}

TEST(SpreadLoop, TheHitPointsEntryTakesTheCallersA) {
    PairRig rig;
    rig.spawner(kB, kSpawnerB);
    // Number 0 is the last child, so the loop ends after this one and the turn goes back to A.
    g_ram[tmp_10] = 0;
    g_cpu.S = behaviour_rig::kStackTop;
    g_cpu.X = kB;
    // This entry lies inside the loop, past the slot search, so the child's slot must already be
    // in Y and its hit points in A, with the spawner still in X.
    g_cpu.Y = 25;
    g_cpu.A = 0x07;
    ASSERT_TRUE(jsr(0x8074, func_BD05_b14));
    EXPECT_EQ(at(obj_hp, 25), 0x07);
    EXPECT_EQ(at(obj_type, 25), kChildB);
    EXPECT_EQ(at(obj_xspeed, 25), kSpread[9]);
    EXPECT_EQ(g_ram[attack_turn], 0);
}

// The weapon-hit entry as the defeat test wants it: a hit that leaves 0 hit points and
// writes the defeat animation.
int g_hit_calls = 0;
// Stands in for an emulated routine: the slot that was hit comes in X, and it has to end with
// rts() to return to its caller.
void defeating_hit() {
    ++g_hit_calls;
    g_ram[obj_hp + g_cpu.X] = 0;
    g_ram[obj_anim + g_cpu.X] = 0x71;
    rts();
}

TEST(SpawnerPair, SpawnerAAtZeroHitPointsClearsTheEnemySideAndLivesOnAsType63) {
    PairRig rig;
    ScopedRoutine hit(0x8003, 14, defeating_hit, "defeating_hit");
    // The counter is a global shared by the tests that use it, so each one clears it first.
    g_hit_calls = 0;
    rig.spawner(kA, kSpawnerA);
    rig.spawner(kB, kSpawnerB);
    set(obj_hit_attr, 0xC5, kA);
    set(obj_work_b, 1, kA);
    // This child and spawner B are in use beforehand, so their cleared flags below are the work of
    // the defeat.
    rig.place(30, kChildA, 0x0010, 0xA0);
    set(obj_flags, 0x80, 5);  // the player's side is left alone
    ASSERT_TRUE(rig.call(kA, func_BBBE_b14));
    EXPECT_EQ(g_hit_calls, 1);
    for (int s = 16; s < 32; ++s) {
        if (s != kA) {
            EXPECT_EQ(at(obj_flags, s), 0x00) << "slot " << s;
        }
    }
    EXPECT_EQ(at(obj_flags, 5), 0x80);
    EXPECT_EQ(at(obj_flags, kA), 0x80);
    EXPECT_EQ(at(obj_type, kA), 0x63);
    EXPECT_EQ(at(obj_work_c, kA), 4);
    EXPECT_EQ(at(obj_work_b, kA), 0);
    EXPECT_EQ(at(obj_hit_attr, kA), 0);
    // defeating_hit wrote $71 here; A ends with the animation it had before the hit.
    EXPECT_EQ(at(obj_anim, kA), 0x30);  // the hit's animation is undone
}

TEST(SpawnerPair, HiddenSpawnersDoNothingNotEvenTheHitTest) {
    PairRig rig;
    ScopedRoutine hit(0x8003, 14, defeating_hit, "defeating_hit");
    g_hit_calls = 0;
    rig.spawner(kA, kSpawnerA);
    rig.spawner(kB, kSpawnerB);
    set(obj_sprite_flags, 0x84, kA);
    set(obj_sprite_flags, 0x84, kB);
    set(obj_anim_timer, 3, kA);
    set(obj_anim_timer, 3, kB);
    // Gives B the turn, so B staying in state 0 is due to bit 2 of its sprite flags, the bit the
    // revealer clears, and not to waiting.
    g_ram[attack_turn] = 1;
    ASSERT_TRUE(rig.call(kA, func_BBBE_b14));
    ASSERT_TRUE(rig.call(kB, func_BCA8_b14));
    EXPECT_EQ(g_hit_calls, 0);
    EXPECT_EQ(at(obj_flags, kA), 0x80);
    EXPECT_EQ(at(obj_flags, kB), 0x80);
    // A visible spawner in state 0 would have set this timer to 0; the 3 shows that the hidden
    // test comes before the hold as well.
    EXPECT_EQ(at(obj_anim_timer, kA), 3);
    EXPECT_EQ(at(obj_anim_timer, kB), 3);
    EXPECT_EQ(at(obj_hp, kA), 6);
}

}  // namespace
