// Every behaviour of banks 6 and 7 in a running stage: the small stage's cartridge with the
// real player, one object type for each routine of these banks the object engine enters
// (their entry tables and the second twin's own entry), and the types the behaviours give
// their children mapped to routines that move them. As for the other behaviour banks
// (stage_run.h), from power-on on the real scheduler the front end is passed and the player
// walks right, jumping and shooting, for 3,000 frames; every head must run in an enemy
// slot, no dispatch miss may happen, and two runs from power-on give the same RAM at frames
// 1,000, 2,000 and 3,000 of the stage.
//
// The bosses (the leaping boss with its quake and hold on the player, the hopping boss and
// the twin jumpers with their fixed slot 16) run in stages of their own.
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
// the shots the behaviours make whose behaviours live in other banks.
constexpr uint16_t kProjectile = 0x9409;

std::string run_all(const Head* heads, int count, const std::vector<int>& ends,
                    const std::function<CartridgeBuilder(int, int)>& cart_of) {
    std::vector<std::pair<uint8_t, uint16_t>> list;
    for (int i = 0; i < count; ++i) list.emplace_back(heads[i].type, heads[i].routine);
    const std::vector<uint16_t> missing = stage_run::run_in_groups(list, ends, cart_of, kStageFrames);
    std::string s;
    for (uint16_t a : missing) s += " " + hex4(a);
    return s;
}

// A state table of `n` states at lo (high bytes n further on).
void put_states(CartridgeBuilder& cart, int bank, uint16_t lo, std::initializer_list<uint16_t> handlers) {
    std::vector<uint8_t> l, h;
    for (uint16_t a : handlers) {
        l.push_back(static_cast<uint8_t>(a));
        h.push_back(static_cast<uint8_t>(a >> 8));
    }
    cart.put(bank, lo, l);
    cart.put(bank, static_cast<uint16_t>(lo + handlers.size()), h);
}

// ---- bank 6 -------------------------------------------------------------------------------

// The entry table's seven behaviours: the gunner, the shielded leaper, the triple-shot
// launcher, the hopping walker (which turns itself into type $C3), the crawler and the two
// shots (the launcher's released shots become $C5, the walker's shots are $C6).
constexpr Head kBank6[] = {
    {0xC0, 0xA000}, {0xC1, 0xA003}, {0xC2, 0xA006}, {0xC3, 0xA009},
    {0xC4, 0xA00C}, {0xC5, 0xA00F}, {0xC6, 0xA012},
};

CartridgeBuilder bank6_cart(int first, int last) {
    stage_run::Plan plan;
    for (int i = first; i < last; ++i) plan.heads.emplace_back(kBank6[i].type, kBank6[i].routine);
    plan.children = {{0xAF, kProjectile}};
    CartridgeBuilder cart = stage_run::cart(plan);
    // The gunner: set-up, hop, firing; the leaper: steps, shield countdown; the launcher's
    // four steps; the walker: walk and hop, proximity trigger.
    put_states(cart, 6, 0xA02F, {0xA044, 0xA07D, 0xA0A6, 0xA0A6, 0xA0A6});
    put_states(cart, 6, 0xA261, {0xA348, 0xA1C7, 0xA3E0, 0xA1C7, 0xA1C7});
    put_states(cart, 6, 0xA4C6, {0xA500, 0xA55A, 0xA584, 0xA5B3});
    put_states(cart, 6, 0xA6AB, {0xA6D9, 0xA80C, 0xA6D9, 0xA6D9, 0xA6D9});
    return cart;
}

TEST(BehaviourBanksDStageRun, Bank6) {
    const std::string missing = run_all(kBank6, static_cast<int>(std::size(kBank6)), {7}, bank6_cart);
    EXPECT_TRUE(missing.empty()) << "heads that never ran:" << missing;
}

// ---- bank 7 -------------------------------------------------------------------------------

// The re-aiming shot, the $A009 entry and the waypoint jumper together; the leaping boss,
// the hopping boss and the twin jumpers alone.
constexpr Head kBank7[] = {
    {0xD1, 0xA003}, {0xD3, 0xA009}, {0xD4, 0xA00C},
    {0xD0, 0xA000}, {0xD2, 0xA006}, {0xD5, 0xA012},
};

CartridgeBuilder bank7_cart(int first, int last) {
    stage_run::Plan plan;
    for (int i = first; i < last; ++i) plan.heads.emplace_back(kBank7[i].type, kBank7[i].routine);
    // The second twin ($D7) runs its own entry; the shots of other banks fly as projectiles.
    plan.children = {{0xD7, 0xA972}, {0x40, kProjectile}, {0x43, kProjectile}, {0xB8, kProjectile},
                     {0xB9, kProjectile}, {0xBA, kProjectile}};
    CartridgeBuilder cart = stage_run::cart(plan);
    put_states(cart, 7, 0xA02C, {0xA036, 0xA052, 0xA0B2, 0xA166, 0xA1CF});
    return cart;
}

TEST(BehaviourBanksDStageRun, Bank7) {
    const std::string missing = run_all(kBank7, static_cast<int>(std::size(kBank7)), {3, 4, 5, 6}, bank7_cart);
    EXPECT_TRUE(missing.empty()) << "heads that never ran:" << missing;
}

}  // namespace
