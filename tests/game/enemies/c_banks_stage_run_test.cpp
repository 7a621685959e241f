// Every behaviour of banks 4, 5 and 18 in a running stage: the small stage's cartridge with
// the real player, one object type for each routine of these banks the object engine enters
// (their entry tables and the routines entered at their own addresses), and the types the
// behaviours give their children mapped to routines that move them. As for banks 28 and 29
// (stage_run.h), from power-on on the real scheduler the front end is passed and the player
// walks right, jumping and shooting, for 3,000 frames; every head must run in an enemy slot,
// no dispatch miss may happen but those the bank's own tables lead to, and two runs from
// power-on give the same RAM at frames 1,000, 2,000 and 3,000 of the stage.
//
// Each boss that fills the boss meter, holds the player or owns the fixed slots 30 and 31
// runs in a stage of its own; the others in one stage per bank.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/enemies/stage_run.h"

namespace {

using stage_run::hex4;

struct Head {
    uint8_t type;
    uint16_t routine;
};

constexpr int kStageFrames = 3000;
// The bank-28 projectile with signed speeds, freed off the screen or on contact: it moves
// the shots and pieces the behaviours make.
constexpr uint16_t kProjectile = 0x9409;

std::string run_all(const Head* heads, int count, const std::vector<int>& ends,
                    const std::function<CartridgeBuilder(int, int)>& cart_of, const std::set<uint16_t>& allowed) {
    std::vector<std::pair<uint8_t, uint16_t>> list;
    for (int i = 0; i < count; ++i) list.emplace_back(heads[i].type, heads[i].routine);
    const std::vector<uint16_t> missing = stage_run::run_in_groups(list, ends, cart_of, kStageFrames, allowed);
    std::string s;
    for (uint16_t a : missing) s += " " + hex4(a);
    return s;
}

// ---- bank 4 -------------------------------------------------------------------------------

// The entry table's seven behaviours and the sticking object at $A633; the ground boss
// (which holds the player in state 7) runs alone. Child types $A4-$A9 are its spawns.
constexpr Head kBank4[] = {
    {0xA1, 0xA003}, {0xA2, 0xA006}, {0xA3, 0xA009}, {0xAA, 0xA00C},
    {0xAB, 0xA00F}, {0xAC, 0xA012}, {0xAD, 0xA633}, {0xA0, 0xA000},
};

CartridgeBuilder bank4_cart(int first, int last) {
    stage_run::Plan plan;
    for (int i = first; i < last; ++i) plan.heads.emplace_back(kBank4[i].type, kBank4[i].routine);
    for (uint8_t t = 0xA4; t <= 0xA9; ++t) plan.children[t] = kProjectile;
    CartridgeBuilder cart = stage_run::cart(plan);
    // The wave spawner's state table: wave, row, walker, twice. Its walker's landing in state
    // 5 steps past the table (its handlers always advance; the game's table ends in a state
    // whose code is not given), which reads the handler $00A2: a miss each frame after.
    cart.put(4, 0xA263, {0x92, 0xBC, 0x00, 0x92, 0xBC, 0x00});
    cart.put(4, 0xA269, {0xA2, 0xA2, 0xA3, 0xA2, 0xA2, 0xA3, 0x00});
    cart.put(4, 0xA449, {0x20, 0x60, 0xA0, 0xE0});  // the row's x positions
    return cart;
}

TEST(BehaviourBanksCStageRun, Bank4) {
    const std::string missing = run_all(kBank4, static_cast<int>(std::size(kBank4)), {7, 8}, bank4_cart, {0x00A2});
    EXPECT_TRUE(missing.empty()) << "heads that never ran:" << missing;
}

// ---- bank 5 -------------------------------------------------------------------------------

// The entry table (with the added $A01B), the platform's two phases, the homing shot, the
// twin mover, the wanderer at its own address and the two projectiles. The gliding platform
// runs alone: it carries the player along, who then never reaches the heads after it.
constexpr Head kBank5[] = {
    {0xB0, 0xA000}, {0xB1, 0xA003}, {0xB2, 0xA006}, {0xB3, 0xA009}, {0xB5, 0xA01B},
    {0xB8, 0xA01E}, {0xB9, 0xA68E}, {0xBA, 0xA6AF}, {0xBB, 0xA7BE}, {0xBC, 0xA50E},
    {0xBD, 0xA796}, {0xB4, 0xA1B4}, {0xBF, 0xA360},
};

CartridgeBuilder bank5_cart(int first, int last) {
    stage_run::Plan plan;
    for (int i = first; i < last; ++i) plan.heads.emplace_back(kBank5[i].type, kBank5[i].routine);
    // The thrower's arcing shots ($B4) fall as the falling shot does, even in a stage without
    // its head; the hopper's aimed shots ($B6) home; the cannon's volley ($B7) flies straight.
    plan.children = {{0xB4, 0xA1B4}, {0xB6, 0xA50E}, {0xB7, kProjectile}};
    CartridgeBuilder cart = stage_run::cart(plan);
    cart.put(5, 0xA035, {0x39, 0xAF, 0xA0, 0xA0});              // the thrower: rest, walk
    cart.put(5, 0xA4ED, {0xA6, 0xBE, 0x62, 0xA3, 0xA3, 0xA4});  // the hopper: hops, dash
    return cart;
}

TEST(BehaviourBanksCStageRun, Bank5) {
    const std::string missing = run_all(kBank5, static_cast<int>(std::size(kBank5)), {7, 8, 13}, bank5_cart, {});
    EXPECT_TRUE(missing.empty()) << "heads that never ran:" << missing;
}

// ---- bank 18 ------------------------------------------------------------------------------

// The entry table's objects and the climber; then the three bosses, each alone: the meter
// filler (slots 30/31), the sliding background boss and the clone maker.
constexpr Head kBank18[] = {
    {0xE3, 0xA009}, {0xE0, 0xA000}, {0xE1, 0xA003}, {0xE2, 0xA006}, {0xE7, 0xA00C},
    {0xE8, 0xA012}, {0xE9, 0xB7FF}, {0xEA, 0xA00F}, {0xEB, 0xA01B}, {0xEC, 0xBC94},
};

CartridgeBuilder bank18_cart(int first, int last) {
    stage_run::Plan plan;
    for (int i = first; i < last; ++i) plan.heads.emplace_back(kBank18[i].type, kBank18[i].routine);
    // Bricks ($E1) and columns ($E2) run their own behaviours; shots, debris and launched
    // objects fly as projectiles.
    plan.children = {{0xE1, 0xA003}, {0xE2, 0xA006}, {0xE4, kProjectile}, {0xE6, kProjectile},
                     {0x8F, kProjectile}, {0x19, kProjectile}, {0xFA, kProjectile}, {0x50, kProjectile},
                     {0x51, kProjectile}};
    CartridgeBuilder cart = stage_run::cart(plan);
    // The $A000 object: the brick spawner in state 0, its per-frame work after.
    cart.put(18, 0xA35A, {0x88, 0x99, 0x99, 0x99, 0x99}).put(18, 0xA35F, {0xA0, 0xA0, 0xA0, 0xA0, 0xA0});
    // The $A009 object: the slot-31 launcher step in both states.
    cart.put(18, 0xAD35, {0xB5, 0xB5}).put(18, 0xAD37, {0xA9, 0xA9});
    return cart;
}

TEST(BehaviourBanksCStageRun, Bank18) {
    const std::string missing =
        run_all(kBank18, static_cast<int>(std::size(kBank18)), {7, 8, 9, 10}, bank18_cart, {});
    EXPECT_TRUE(missing.empty()) << "heads that never ran:" << missing;
}

}  // namespace
