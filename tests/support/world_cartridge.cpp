#include "tests/support/world_cartridge.h"

#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

#include "tests/support/bank29_tables.h"
#include "tests/support/frontend_cartridge.h"
#include "tests/support/frontend_window_tables.h"
#include "tests/support/scene_data.h"
#include "tests/support/sound_data.h"
#include "tests/support/stage_data.h"

namespace world_cartridge {

namespace {

constexpr int kFixedLow8k = 30;  // $C000-$DFFF
// The bank-28 projectile with signed speeds, freed off the screen or on contact.
constexpr uint16_t kProjectile = 0x9409;
// The null handler every unnamed type runs.
constexpr uint16_t kNullHandler = 0x85C7;
// Boss entrances that turn into the bank-7 hopping boss $D2 and the bank-18 clone boss $EC
// once the player's meter fill is done (their variants are their types AND 7).
constexpr uint8_t kEntranceHopper = 0x9C;
constexpr uint8_t kEntranceClone = 0x9D;

// ---- object types ---------------------------------------------------------------------------

// The behaviour routines of bank 28 (at $8000, always mapped): each gets a type below $A0
// that no other behaviour below uses, in this order (see bank28_type()).
constexpr uint16_t kBank28Heads[] = {
    0x85C8, 0x85C9, 0x86A4, 0x871E, 0x8796, 0x87DD, 0x8888, 0x8947, 0x89C2, 0x8A79, 0x8AAC,
    0x8AFB, 0x8B1E, 0x8B58, 0x8B73, 0x8BDE, 0x8BFD, 0x8CD3, 0x8D03, 0x8DC8, 0x8DCB, 0x8DFD,
    0x8E14, 0x8F8A, 0x8FFC, 0x9096, 0x90E2, 0x9165, 0x9194, 0x92B6, 0x9409, 0x945F, 0x952F,
    0x95E4, 0x96C5, 0x9783, 0x9885, 0x98B3, 0x999B, 0x99C3, 0x9ABB, 0x9B44, 0x9C19, 0x9C55,
    0x9C56, 0x9D31, 0x9D84, 0x9DB3, 0x9DB4, 0x9F12, 0x9F49,
};

// Types whose routine is fixed because a behaviour reads its own type or gives it to its
// children, by bank: (type, routine). Routines at $A000-$BFFF run from the bank the object
// engine maps for the type: 29 below $A0, 4 for $A0-$AF, 5, 6 and 7 for $B0-$DF by the high
// digit, 18 from $E0.
const std::vector<std::pair<uint8_t, uint16_t>>& fixed_types() {
    static const std::vector<std::pair<uint8_t, uint16_t>> list = {
        // Children of bank-28 behaviours: shots and pieces fly as projectiles, the chain's
        // successor runs the chain, the breaking-off flyer the pattern flyer.
        {0x0A, 0x8E14}, {0x0B, kProjectile}, {0x0C, kProjectile}, {0x0F, 0x999B},
        {0x13, kProjectile}, {0x14, 0x8F8A}, {0x18, kProjectile}, {0x24, kProjectile},
        {0x2D, kProjectile}, {0x62, kProjectile},
        // The player's weapon-0 shot flies by its direction and breaks removable blocks.
        {0x60, 0x85C9},
        // The stage hooks' debris objects.
        {0x19, kProjectile},
        // Bank 29's children: the edge runner, the entrance's marker, the turret's shots,
        // the dropper's risers, debris parents, items from containers, the bosses the
        // entrances turn into ($9E bouncer, $9F jumper); shots and pieces as projectiles.
        {0x31, 0xAC82}, {0x61, 0xB7C9}, {0x8F, 0xBB34}, {0x29, 0xA735}, {0x45, 0xA735},
        {0x39, 0xA960}, {0x56, 0xA960}, {0x2F, 0xA5FE}, {0x66, 0xBDF9}, {0x67, 0xBDF9},
        {0x68, 0xBDFD}, {0x69, 0xBDFD}, {0x1B, kProjectile}, {0x1D, kProjectile},
        {0x26, kProjectile}, {0x36, kProjectile}, {0x3B, kProjectile}, {0x42, kProjectile},
        {0x46, kProjectile}, {0x54, kProjectile}, {0x55, kProjectile}, {0x8D, kProjectile},
        {0x8E, kProjectile}, {0x9E, 0xBD65}, {0x9F, 0xBD95},
        // The boss entrances of stages 1 and 2 (variants 4 and 5 of the entrance behaviour).
        {kEntranceHopper, 0xB6E8}, {kEntranceClone, 0xB6E8},
        // Bank 4: the entry table, the sticking object, the ground boss; its spawns $A4-$A9.
        {0xA0, 0xA000}, {0xA1, 0xA003}, {0xA2, 0xA006}, {0xA3, 0xA009}, {0xAA, 0xA00C},
        {0xAB, 0xA00F}, {0xAC, 0xA012}, {0xAD, 0xA633}, {0xA4, kProjectile}, {0xA5, kProjectile},
        {0xA6, kProjectile}, {0xA7, kProjectile}, {0xA8, kProjectile}, {0xA9, kProjectile},
        // Bank 5: the entry table, the platform's phases, the homing shot, the twin mover, the
        // wanderer, the falling shot ($B4, also the thrower's arcing shots), the hopper's
        // homing shots $B6 and the cannon's volley $B7.
        {0xB0, 0xA000}, {0xB1, 0xA003}, {0xB2, 0xA006}, {0xB3, 0xA009}, {0xB5, 0xA01B},
        {0xB8, 0xA01E}, {0xB9, 0xA68E}, {0xBA, 0xA6AF}, {0xBB, 0xA7BE}, {0xBC, 0xA50E},
        {0xBD, 0xA796}, {0xB4, 0xA1B4}, {0xBF, 0xA360}, {0xB6, 0xA50E}, {0xB7, kProjectile},
        // Bank 6: the entry table's seven behaviours; the launcher's other shots $AF.
        {0xC0, 0xA000}, {0xC1, 0xA003}, {0xC2, 0xA006}, {0xC3, 0xA009}, {0xC4, 0xA00C},
        {0xC5, 0xA00F}, {0xC6, 0xA012}, {0xAF, kProjectile},
        // Bank 7: the entry table and the second twin $D7; shots of other banks below $A0.
        {0xD0, 0xA000}, {0xD1, 0xA003}, {0xD2, 0xA006}, {0xD3, 0xA009}, {0xD4, 0xA00C},
        {0xD5, 0xA012}, {0xD7, 0xA972}, {0x40, kProjectile}, {0x43, kProjectile},
        // Bank 18: the entry table, the climber, the bosses; bricks and columns run their own
        // behaviours, shots, debris and launched objects fly as projectiles.
        {0xE0, 0xA000}, {0xE1, 0xA003}, {0xE2, 0xA006}, {0xE3, 0xA009}, {0xE7, 0xA00C},
        {0xE8, 0xA012}, {0xE9, 0xB7FF}, {0xEA, 0xA00F}, {0xEB, 0xA01B}, {0xEC, 0xBC94},
        {0xE4, kProjectile}, {0xE6, kProjectile}, {0xFA, kProjectile}, {0x50, kProjectile},
        {0x51, kProjectile},
    };
    static const std::vector<std::pair<uint8_t, uint16_t>> with_bank29 = [] {
        // Bank 29: its behaviours, each on the type the stage run gives it.
        std::vector<std::pair<uint8_t, uint16_t>> all = list;
        for (const bank29_tables::Head& h : bank29_tables::kHeads) all.emplace_back(h.type, h.routine);
        return all;
    }();
    return with_bank29;
}

// The type of bank-28 head i: the i-th type from 1 up that fixed_types() leaves free.
std::vector<uint8_t> bank28_types() {
    std::set<uint8_t> taken;
    for (const auto& [type, routine] : fixed_types()) taken.insert(type);
    std::vector<uint8_t> types;
    for (int t = 1; t < 0xA0 && types.size() < std::size(kBank28Heads); ++t)
        if (!taken.count(static_cast<uint8_t>(t))) types.push_back(static_cast<uint8_t>(t));
    if (types.size() != std::size(kBank28Heads)) throw std::logic_error("too few free types below $A0");
    return types;
}

uint8_t bank28_type(uint16_t routine) {
    static const std::vector<uint8_t> types = bank28_types();
    for (size_t i = 0; i < std::size(kBank28Heads); ++i)
        if (kBank28Heads[i] == routine) return types[i];
    throw std::logic_error("not a bank-28 head");
}

// ai_pointer_table of bank 28: low bytes at $83C7 + type, high bytes at $84C7 + type (the
// same entries behaviour_rig::put_pointer writes; written here so that the world writer
// needs no machine).
void put_pointer(CartridgeBuilder& cart, uint8_t type, uint16_t routine) {
    cart.put(28, static_cast<uint16_t>(0x83C7 + type), {static_cast<uint8_t>(routine)});
    cart.put(28, static_cast<uint16_t>(0x84C7 + type), {static_cast<uint8_t>(routine >> 8)});
}

void put_ai_pointers(CartridgeBuilder& cart) {
    for (int t = 0; t < 256; ++t) put_pointer(cart, static_cast<uint8_t>(t), kNullHandler);
    for (uint16_t r : kBank28Heads) put_pointer(cart, bank28_type(r), r);
    for (const auto& [type, routine] : fixed_types()) put_pointer(cart, type, routine);
}

// A state table of handlers at lo (high bytes right after the low bytes).
void put_states(CartridgeBuilder& cart, int bank, uint16_t lo, std::initializer_list<uint16_t> handlers) {
    std::vector<uint8_t> l, h;
    for (uint16_t a : handlers) {
        l.push_back(static_cast<uint8_t>(a));
        h.push_back(static_cast<uint8_t>(a >> 8));
    }
    cart.put(bank, lo, l).put(bank, static_cast<uint16_t>(lo + handlers.size()), h);
}

// ROM tables of the behaviour banks that the behaviours read and whose contents belong to
// the game's data: state tables, positions, item effects, boss entrances.
void put_behaviour_tables(CartridgeBuilder& cart) {
    // Bank 4: the wave spawner's states (wave, row, walker, twice) and the row's x positions.
    cart.put(4, 0xA263, {0x92, 0xBC, 0x00, 0x92, 0xBC, 0x00});
    cart.put(4, 0xA269, {0xA2, 0xA2, 0xA3, 0xA2, 0xA2, 0xA3, 0x00});
    cart.put(4, 0xA449, {0x20, 0x60, 0xA0, 0xE0});
    // Bank 5: the thrower (rest, walk) and the hopper (hops, dash).
    cart.put(5, 0xA035, {0x39, 0xAF, 0xA0, 0xA0});
    cart.put(5, 0xA4ED, {0xA6, 0xBE, 0x62, 0xA3, 0xA3, 0xA4});
    // Bank 6: the gunner, the shielded leaper, the triple-shot launcher, the hopping walker.
    put_states(cart, 6, 0xA02F, {0xA044, 0xA07D, 0xA0A6, 0xA0A6, 0xA0A6});
    put_states(cart, 6, 0xA261, {0xA348, 0xA1C7, 0xA3E0, 0xA1C7, 0xA1C7});
    put_states(cart, 6, 0xA4C6, {0xA500, 0xA55A, 0xA584, 0xA5B3});
    put_states(cart, 6, 0xA6AB, {0xA6D9, 0xA80C, 0xA6D9, 0xA6D9, 0xA6D9});
    // Bank 7: the leaping boss's steps.
    put_states(cart, 7, 0xA02C, {0xA036, 0xA052, 0xA0B2, 0xA166, 0xA1CF});
    // Bank 18: the brick spawner in state 0 then its per-frame work; the slot-31 launcher.
    cart.put(18, 0xA35A, {0x88, 0x99, 0x99, 0x99, 0x99}).put(18, 0xA35F, {0xA0, 0xA0, 0xA0, 0xA0, 0xA0});
    cart.put(18, 0xAD35, {0xB5, 0xB5}).put(18, 0xAD37, {0xA9, 0xA9});
    // Bank 29: items, containers and drops, boss entrances (boss type $9E, drop-in $9F; the
    // entrances of stages 1 and 2 become $D2 and $EC).
    bank29_tables::put(cart, 0x9E, 0x9F);
    bank29_tables::put_entrance_boss(cart, kEntranceHopper & 7, 0xD2);
    bank29_tables::put_entrance_boss(cart, kEntranceClone & 7, 0xEC);
    // An entrance holds the player in state 9 until the boss meter is full: state 9 runs the
    // meter-filling handler $D929 here, which hands control back when the meter is full.
    cart.put(30, 0xCD9A + 9, {0x29}).put(30, 0xCDB0 + 9, {0xD9});
    // The teleport-out after the award (state $0D) is the stage-clear rise from its first
    // instruction.
    cart.put(30, 0xCD9A + 0x0D, {0x0F}).put(30, 0xCDB0 + 0x0D, {0xDC});
}

// The bosses of the boss rooms and the entrances that become them.
bool is_boss(uint8_t type) {
    return type == 0x52 || type == 0xD2 || type == 0xEC || type == kEntranceHopper || type == kEntranceClone;
}

// While a scripted sequence runs (a boss fight's start sets sequence_flag) the renderer
// takes the animations of slots 16-31 from bank 21: every animation there but the front
// end's entrance one is eight frames of metasprite 1 held four steps each, as in banks 26
// and 27 (a missing one would end its object).
void put_sequence_animations(CartridgeBuilder& cart) {
    for (int a = 0; a < 0x80; ++a) {
        if (a == frontend_cartridge::kEntranceAnim) continue;
        cart.put(21, static_cast<uint16_t>(0x8000 + a), {0x00}).put(21, static_cast<uint16_t>(0x8080 + a), {0x86});
    }
    cart.put(21, 0x8600, {0x07, 0x03, 1, 1, 1, 1, 1, 1, 1, 1});
}

// The player's hurt animations ($11, and $B1 of the carrier form) get ten frames: the hurt
// state ends on their frame 9, which the fixture's eight-frame animations never show.
void put_hurt_animations(CartridgeBuilder& cart) {
    const std::vector<uint8_t> record = {0x09, 0x03, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (const auto& [bank, id] : {std::pair{26, 0x11}, std::pair{27, 0xB1}}) {
        const uint16_t a = static_cast<uint16_t>(id & 0x7F);
        cart.put(bank, static_cast<uint16_t>(0x8000 + a), {0x00}).put(bank, static_cast<uint16_t>(0x8080 + a), {0x86});
        cart.put(bank, 0x8600, record);
    }
}

// The player's shooting variants of an animation (base + 1, and + 2 with weapon 10) keep the
// frame index when they are raised or lowered, so each takes its base's record: the scenes
// give the bases 1 (standing) and 4 (walking) four frames, and a frame past a record's end
// reads metasprite 0, which ends the object, the player's slot included.
void share_shooting_animations(CartridgeBuilder& cart) {
    uint8_t* const table = cart.prg().data() + 26 * 0x2000;  // bank 26 at $8000
    for (int base : {1, 4})
        for (int variant : {base + 1, base + 2}) {
            table[variant] = table[base];                // low bytes at $8000 + id
            table[0x80 + variant] = table[0x80 + base];  // high bytes at $8080 + id
        }
}

// Weapon 0's energy is the player's life: its shots take none of it (units per drain 0 in
// the weapon use table), so that the life only falls by hits and a player at 0 units dies
// on the next (a hit at 0 units takes nothing and does not kill).
void put_free_weapon0(CartridgeBuilder& cart) { cart.put(kFixedLow8k, 0xDF1B, {0x00}); }

// Hit boxes and damage. Boxes (fixed bank, 32 entries by obj_hit_attr AND $1F): contact
// with the player at $FB3B (half-height) / $FB5B (half-width), weapon shots at $FC03 /
// $FC23; every index the same. Bank 10: contact damage by type at $A000 (2 units, a boss
// 4), and weapon w's damage table at $A100 + $100 w (named by bank 28's pointers at $83AF /
// $83BB): 1 hit point a shot of weapon 0, 2 for the others, 4 off a boss.
void put_hits(CartridgeBuilder& cart) {
    cart.put(31, 0xFB3B, std::vector<uint8_t>(32, 12)).put(31, 0xFB5B, std::vector<uint8_t>(32, 10));
    cart.put(31, 0xFC03, std::vector<uint8_t>(32, 8)).put(31, 0xFC23, std::vector<uint8_t>(32, 8));
    std::vector<uint8_t> contact(256, 2);
    for (int t = 0; t < 256; ++t)
        if (is_boss(static_cast<uint8_t>(t))) contact[t] = 4;
    cart.put(10, 0xA000, contact);
    for (int w = 0; w < 12; ++w) {
        const uint16_t table = static_cast<uint16_t>(0xA100 + 0x100 * w);
        cart.put(28, static_cast<uint16_t>(0x83AF + w), {static_cast<uint8_t>(table)});
        cart.put(28, static_cast<uint16_t>(0x83BB + w), {static_cast<uint8_t>(table >> 8)});
        std::vector<uint8_t> damage(256, w == 0 ? 1 : 2);
        for (int t = 0; t < 256; ++t)
            if (is_boss(static_cast<uint8_t>(t))) damage[t] = 4;  // a boss fight of seven hits
        cart.put(10, table, damage);
    }
}

// ---- stages ---------------------------------------------------------------------------------

struct StagePlan {
    std::vector<Placement> placements;
    std::array<uint8_t, 16> colours;  // background palettes
    int layout_base;                  // first air block of the layouts
};

const std::vector<StagePlan>& plans() {
    static const std::vector<StagePlan> list = [] {
        const uint8_t ground = 0xB0, air = 0x60;
        std::vector<StagePlan> p(kStageCount);
        // Stage 0: banks 29, 28 and 4; the boss pair (its entrance wait holds the player while
        // the meter fills, then hands control back).
        p[0].placements = {
            {1, 0x60, ground, 0x70},          {1, 0xC0, air, 0xA1},
            {2, 0x50, ground, bank28_type(0x86A4)}, {2, 0xB0, ground, 0x77},
            {3, 0x40, ground, 0xA2},          {3, 0xA0, air, bank28_type(0x8888)},
            {4, 0x80, ground, 0x7A},          {5, 0x60, air, bank28_type(0x8B58)},
            {6, 0x40, ground, 0x72},          {7, 0xA0, ground, 0x52},
        };
        p[0].colours = {0x0F, 0x01, 0x11, 0x21, 0x0F, 0x06, 0x16, 0x26, 0x0F, 0x09, 0x19, 0x29,
                        0x0F, 0x02, 0x12, 0x22};
        p[0].layout_base = 0;
        // Stage 1: banks 5, 6 and 28; the bank-7 hopping boss, through its entrance.
        p[1].placements = {
            {1, 0x60, ground, 0xB0}, {1, 0xC0, ground, 0xC3},
            {2, 0x50, ground, 0xB1}, {2, 0xB0, air, 0xC1},
            {3, 0x40, ground, 0xB2}, {3, 0xA0, ground, 0xC4},
            {4, 0x80, ground, bank28_type(0x8F8A)}, {5, 0x60, ground, 0xB5},
            {6, 0x40, air, 0xBB},    {7, 0xA0, ground, kEntranceHopper},
        };
        p[1].colours = {0x0F, 0x07, 0x17, 0x27, 0x0F, 0x0A, 0x1A, 0x2A, 0x0F, 0x03, 0x13, 0x23,
                        0x0F, 0x08, 0x18, 0x28};
        p[1].layout_base = 8;
        // Stage 2: banks 7, 18 and 29; the bank-18 clone boss, through its entrance.
        p[2].placements = {
            {1, 0x60, ground, 0xD1}, {1, 0xC0, ground, 0xE0},
            {2, 0x50, ground, 0xD3}, {2, 0xB0, ground, 0xE3},
            {3, 0x40, ground, 0xD4}, {3, 0xA0, ground, 0xE7},
            {4, 0x80, ground, 0x7C}, {5, 0x60, ground, 0xE9},
            {6, 0x40, air, 0x79},    {7, 0xA0, ground, kEntranceClone},
        };
        p[2].colours = {0x0F, 0x0C, 0x1C, 0x2C, 0x0F, 0x04, 0x14, 0x24, 0x0F, 0x0B, 0x1B, 0x2B,
                        0x0F, 0x05, 0x15, 0x25};
        p[2].layout_base = 16;
        return p;
    }();
    return list;
}

// Enemy kinds (property tables of bank 0, shared by every stage): one per placed type, in
// order of first placement.
std::vector<uint8_t> kind_types() {
    std::vector<uint8_t> kinds;
    for (const StagePlan& p : plans())
        for (const Placement& pl : p.placements) {
            bool known = false;
            for (uint8_t k : kinds) known = known || k == pl.type;
            if (!known) kinds.push_back(pl.type);
        }
    return kinds;
}

uint8_t kind_of(uint8_t type) {
    const std::vector<uint8_t> kinds = kind_types();
    for (size_t k = 0; k < kinds.size(); ++k)
        if (kinds[k] == type) return static_cast<uint8_t>(k);
    throw std::logic_error("type without a kind");
}

void put_kinds(CartridgeBuilder& cart) {
    const std::vector<uint8_t> kinds = kind_types();
    for (size_t k = 0; k < kinds.size(); ++k) {
        const auto at = [k](uint16_t base) { return static_cast<uint16_t>(base + k); };
        // On screen and camera relative, kept up to $47 pixels beyond the view (so that an
        // object spawned at the view's edge may step out and back); hit attribute $C3 (hurts
        // on contact, takes weapon damage, box 3), animation $30, 4 hit points (a boss 28),
        // speed index 0.
        cart.put(0, at(0xA000), {0x98}).put(0, at(0xA100), {kinds[k]}).put(0, at(0xA200), {0xC3});
        cart.put(0, at(0xA300), {0x30}).put(0, at(0xA400), {static_cast<uint8_t>(is_boss(kinds[k]) ? 0x1C : 0x04)});
        cart.put(0, at(0xA500), {0x00});
    }
    cart.put(0, 0xA600, {0x00}).put(0, 0xA700, {0x01});  // speed 0: 1.00 px a frame
}

// Layout of screen n: six rows of air blocks (ids from `air` up, all below $30: their
// metatiles are below $C0, terrain 0), then two rows of floor blocks $30-$3F (metatiles
// $C0-$FF, solid). A gap in the floor from column `gap` (two columns wide; -1 none) leads
// down into the next room.
std::array<uint8_t, 64> screen_layout(int air, int gap) {
    std::array<uint8_t, 64> b{};
    for (int i = 0; i < 64; ++i) {
        const int row = i / 8, col = i % 8;
        if (row < 6) b[i] = static_cast<uint8_t>((air + i) % 0x30);
        else if (gap >= 0 && col >= gap && col < gap + 2) b[i] = static_cast<uint8_t>((air + i) % 0x30);
        else b[i] = static_cast<uint8_t>(0x30 + (i & 15));
    }
    return b;
}

StageDataBuilder stage_data(int index) {
    const StagePlan& plan = plans()[index];
    StageDataBuilder d;
    for (int n = 0; n <= kBossScreen; ++n) {
        d.screen(n, static_cast<uint8_t>(n));
        // The way down: the right end of room 1, then the left end of room 2.
        const int gap = n == kRoom1LastScreen ? 6 : n == kRoom2Screen ? 0 : -1;
        d.layout(n, screen_layout(plan.layout_base + 5 * n, gap));
    }
    for (int m = 0xC0; m < 0x100; ++m) d.metatile_attr(m, static_cast<uint8_t>(0x10 | (m & 3)));
    // Rooms: 0 (screens 0-3) and 1 (4-5) scroll horizontally; 2 (screen 6) and 3 (screen 7)
    // are each reached downwards; nothing follows room 3.
    d.room(0, 0x20 | kRoom0LastScreen).room(1, 0x20 | (kRoom1LastScreen - kRoom1FirstScreen));
    d.room(2, 0x40 | 0x20 | 0).room(kBossRoom, 0x40 | 0x20 | 0).room(4, 0x00);
    for (int r = 0; r < 5; ++r) d.room_graphics(r, 0, 0);
    // Strip redraws for the passages from screen 3 on (both room changes included).
    d.transitions_a({kRoom0LastScreen, 0, 6, 12, 18, 24, 30, 36});
    d.transitions_b({0xFF, 0, 0, 0, 0, 0, 0, 0});
    d.chr_banks(0, 2);
    std::array<uint8_t, 20> record{};
    for (int i = 0; i < 16; ++i) record[i] = plan.colours[i];
    record[16] = 0x80;  // palette cycle entry 0 active with descriptor 0
    d.palette_record(0, record);
    record[16] = 0x00;
    d.palette_record(3, record);  // the palettes after a background change (stage 2)
    // Placements, then an end entry beyond every view.
    const std::vector<Placement>& list = plan.placements;
    int first_on_room1 = -1, boss_index = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        const Placement& p = list[i];
        d.placement(static_cast<int>(i), p.screen, p.x, p.y, kind_of(p.type));
        if (first_on_room1 < 0 && p.screen >= kRoom1FirstScreen) first_on_room1 = static_cast<int>(i);
        if (p.screen == kBossScreen && boss_index < 0) boss_index = static_cast<int>(i);
    }
    for (int i = static_cast<int>(list.size()); i < 256; ++i) d.placement(i, 0xFF, 0xFF, 0, 0);
    // Restart points: the start, room 1, the boss room.
    for (int i = 0; i < 8; ++i) d.checkpoint(i, 0, 0xFF, 0);
    d.checkpoint(0, 0, 0, 0);
    d.checkpoint(1, 1, kRoom1FirstScreen, static_cast<uint8_t>(first_on_room1));
    d.checkpoint(2, kBossRoom, kBossScreen, static_cast<uint8_t>(boss_index));
    return d;
}

// Puts only the level data ($AA00-$BFFF) of a stage into its bank, keeping what the bank
// holds below.
void put_level_data(CartridgeBuilder& cart, const StageDataBuilder& d, int bank) {
    const std::vector<uint8_t>& b = d.bytes();
    cart.put(bank, 0xAA00, std::vector<uint8_t>(b.begin() + 0x0A00, b.end()));
}

void put_stages(CartridgeBuilder& cart) {
    for (int i = 0; i < kStageCount; ++i) put_level_data(cart, stage_data(i), kStages[i]);
    // The weapon window's picture lists leave $B000 of bank 2 (stage 2's layouts) for $A700.
    frontend_window_tables::put_entry_pictures(cart, 0xA700);
    std::vector<uint8_t> banks(16, 0x00);
    for (int i = 0; i < kStageCount; ++i) banks[kStages[i]] = kStages[i];
    put_stage_bank_table(cart, banks);
    put_kinds(cart);
    // Stage music ($CD0C, stages 0-17).
    std::vector<uint8_t> music(18);
    for (int s = 0; s < 18; ++s) music[s] = stage_music(s);
    cart.put(kFixedLow8k, 0xCD0C, music);
    // Background-change lists of bank 9 ($8279): every list ends at once.
    cart.put(9, 0x8279, std::vector<uint8_t>(22, 0xFF));
}

// ---- sound --------------------------------------------------------------------------------

namespace sd = sound_data;

constexpr int kSoundCount = 0x40;
constexpr uint16_t kInstruments = 0xA000;  // bank 23
constexpr uint16_t kRecords = 0xA100;      // 16 bytes per sound id
constexpr uint16_t kStreams = 0xA600;      // $20 bytes per music id
// Music ids: the power-on and menu music 0, the stage music 1-9 (a boss entrance asks for
// stage + 1 after its wait), the boss pair's $0C, the boss entrances' $11, the stage-clear
// $37 and $38. Every other id below $40 is a one-step effect.
bool is_music(int id) { return id <= 0x0C || id == 0x11 || id == 0x37 || id == 0x38; }

void put_sound(CartridgeBuilder& cart) {
    sd::instrument(cart, kInstruments, 1, {1, 0, 0xF0, 0, 0x00, 0x00, 0x00, 0x00});
    sd::envelope_rates(cart, {0x00, 0xF0});
    sd::octave_thresholds(cart, sd::kFlatThresholds);
    // Equal temperament: note index n sounds 440 Hz x 2^((n - 45) / 12) on a pulse.
    for (int n = 0; n < 0x60; ++n) {
        const double hz = 440.0 * std::pow(2.0, (n - 45) / 12.0);
        const long period = std::lround(1789773.0 / (16.0 * hz)) - 1;
        if (period >= 14 && period <= 0x7FF)
            sd::pitch_entry(cart, n + 1, sd::pitch_for_period(static_cast<uint16_t>(period)));
    }
    sd::durations(cart, {8, 16, 24, 32, 48, 64, 96}, {4, 8, 12, 16, 24, 32, 48});
    std::array<uint8_t, 16> bases{};
    for (int i = 0; i < 8; ++i) bases[i] = static_cast<uint8_t>(12 * i);
    sd::octave_bases(cart, bases);

    std::vector<uint16_t> sounds;
    for (int id = 0; id < kSoundCount; ++id) {
        const uint16_t record = static_cast<uint16_t>(kRecords + 0x10 * id);
        sounds.push_back(record);
        if (is_music(id)) {
            // Pulse 1 plays a four-note phrase of its own and loops; the other channels rest.
            const uint16_t stream = static_cast<uint16_t>(kStreams + 0x20 * id);
            const uint16_t loop = static_cast<uint16_t>(stream + 11);  // the notes, past the set-up
            const int p = id % 12;
            sd::put(cart, stream,
                    sd::join({sd::tempo(1, 0), sd::cmd(0x08, 0), sd::cmd(0x07, 0x8F), sd::cmd(0x06, 0xFF),
                              sd::cmd(0x09, 3),
                              {sd::note(2, 1 + p), sd::note(2, 5 + p), sd::note(2, 8 + p), sd::note(4, 1 + p)},
                              sd::jump(loop)}));
            sd::music(cart, record, stream, 0, 0, 0);
        } else {
            sd::effect(cart, record, static_cast<uint8_t>(1 + id % 8), false,
                       sd::join({sd::step(4, 0x01, {sd::channel_entry({}, static_cast<uint8_t>(0x20 + id % 32))}),
                                 sd::end_step()}));
        }
    }
    sd::header(cart, kSoundCount, kInstruments, sounds);
}

}  // namespace

const std::vector<Placement>& placements(int stage_index) {
    return plans().at(static_cast<size_t>(stage_index)).placements;
}

uint8_t stage_music(int stage) { return static_cast<uint8_t>(1 + (stage % 9)); }

CartridgeBuilder make() {
    CartridgeBuilder cart = frontend_cartridge::make();
    put_stages(cart);
    put_ai_pointers(cart);
    put_behaviour_tables(cart);
    put_sequence_animations(cart);
    put_hurt_animations(cart);
    put_free_weapon0(cart);
    put_hits(cart);
    put_sound(cart);
    // The scenes' tables and screens, last but one: they take CHR banks $60-$7F, sprite sets
    // $20-$27 and the animations of the scenes' ids, as on the scene cartridge; the player's
    // shooting variants then follow the scenes' standing and walking.
    scene_data::put_scene_data(cart);
    share_shooting_animations(cart);
    return cart;
}

}  // namespace world_cartridge
