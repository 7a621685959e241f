#include "tests/support/scene_data.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/stage_data.h"

namespace scene_data {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFixedLow = 30;
constexpr uint16_t kStageBankTable = 0xC8B9;
constexpr int kMessageBank = 14;
constexpr int kFinalBank = 12;
constexpr int kPictureBank = 13;
constexpr int kCreditsBank = 15;
constexpr int kSpriteSetBank = 1;
constexpr int kAnimBank = 26;
constexpr int kSequenceAnimBank = 21;
constexpr int kOffsetBank = 25;

// Font: letters A-Z are tiles $0A-$23, digits 1-9 tiles 1-9, the blank $24, the full stop
// $25 and the dash $26.
uint8_t glyph(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(0x0A + (c - 'A'));
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c == '.') return 0x25;
    if (c == '-') return 0x26;
    return 0x24;
}
Bytes tiles(const std::string& s) {
    Bytes out;
    for (char c : s) out.push_back(glyph(c));
    return out;
}

// Text window: name-table rows 24-27; messages start in column 4 of rows 24 and 26.
constexpr uint16_t kWindowRow0 = 0x2300;

// A message of one or two lines: address, tiles, line break, tiles, $FF.
Bytes message(const std::string& first, const std::string& second) {
    Bytes m = {static_cast<uint8_t>(kWindowRow0 >> 8), 0x04};
    const Bytes a = tiles(first);
    m.insert(m.end(), a.begin(), a.end());
    if (!second.empty()) {
        m.insert(m.end(), {0xFE, 0x23, 0x44});
        const Bytes b = tiles(second);
        m.insert(m.end(), b.begin(), b.end());
    }
    m.push_back(0xFF);
    return m;
}

void put_messages(CartridgeBuilder& cart) {
    const char* texts[kMessages][2] = {
        {"THANK YOU", "ALL"},
        {"WE ARE FREE", "NOW"},
        {"THE SKY", "WON"},
        {"PEACE HAS COME", "AT"},
        {"THE FORTRESS", "."},
        {"FAREWELL", "FOR"},
        {"WE WILL MISS", "YOU"},
        {"UNTIL WE MEET", "SOON"},
        {"THE BASE IS DOWN", "MOVE"},
        {"A NEW ROUTE", "OPENS NOW"},
        {"SPARE", ""},
        {"AT LAST THE WAR", "IS OVER"},
        {"OUR WORLD IS", "SAFE NOW"},
        {"THE HEROES MAY", "RETURN HOME"},
    };
    uint16_t at = 0xA100;
    for (int n = 0; n < kMessages; ++n) {
        Bytes m = message(texts[n][0], texts[n][1]);
        // The header's lengths are what the tests compute phases from: keep them in step.
        int count = 0;
        for (size_t i = 2; i < m.size() - 1; ++i) {
            if (m[i] == 0xFE) {
                i += 2;
                continue;
            }
            count += 1;
        }
        if (count != kMessageChars[static_cast<size_t>(n)]) throw std::logic_error("scene_data: message length");
        cart.put(kMessageBank, static_cast<uint16_t>(0xA0A5 + n), {static_cast<uint8_t>(at)});
        cart.put(kMessageBank, static_cast<uint16_t>(0xA0B3 + n), {static_cast<uint8_t>(at >> 8)});
        cart.put(kMessageBank, at, m);
        at = static_cast<uint16_t>(at + 0x40);
    }
    for (int k = 0; k < 4; ++k) {
        const uint16_t row = static_cast<uint16_t>(kWindowRow0 + 0x20 * k);
        cart.put(kMessageBank, static_cast<uint16_t>(0xA09D + k), {static_cast<uint8_t>(row)});
        cart.put(kMessageBank, static_cast<uint16_t>(0xA0A1 + k), {static_cast<uint8_t>(row >> 8)});
    }
}

// ---- objects --------------------------------------------------------------------------------

// Offset sets in bank 25 (at $A000): $60 / $61 a 2 x 2 figure and its mirror, $62 / $63 a
// 4 x 4 portrait and its mirror; (dy, dx) per sprite.
constexpr uint8_t kFigureOffsets = 0x60;
constexpr uint8_t kPortraitOffsets = 0x62;
// Metasprites (in every animation bank): $E0 / $E1 figure frames, $E2 / $E3 portrait frames.
constexpr uint8_t kFigureA = 0xE0, kFigureB = 0xE1, kPortraitA = 0xE2, kPortraitB = 0xE3;

void put_offsets(CartridgeBuilder& cart) {
    Bytes fig, fig_m, por, por_m;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            fig.insert(fig.end(), {static_cast<uint8_t>(-16 + 8 * r), static_cast<uint8_t>(-8 + 8 * c)});
            fig_m.insert(fig_m.end(), {static_cast<uint8_t>(-16 + 8 * r), static_cast<uint8_t>(-8 * c)});
        }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            por.insert(por.end(), {static_cast<uint8_t>(-16 + 8 * r), static_cast<uint8_t>(-16 + 8 * c)});
            por_m.insert(por_m.end(), {static_cast<uint8_t>(-16 + 8 * r), static_cast<uint8_t>(8 - 8 * c)});
        }
    const std::vector<Bytes> sets = {fig, fig_m, por, por_m};
    for (int i = 0; i < 4; ++i) {
        const uint16_t at = static_cast<uint16_t>(0xB000 + 0x40 * i);
        cart.put(kOffsetBank, static_cast<uint16_t>(0xBE00 + kFigureOffsets + i), {static_cast<uint8_t>(at)});
        cart.put(kOffsetBank, static_cast<uint16_t>(0xBF00 + kFigureOffsets + i), {static_cast<uint8_t>(at >> 8)});
        cart.put(kOffsetBank, at, sets[static_cast<size_t>(i)]);
    }
}

void put_metasprites(CartridgeBuilder& cart, int bank) {
    // Figure frames: tiles $01/$02 over $11/$12 (palette 0), then $03/$04 over $13/$14
    // (palette 1). Portraits: tiles $30-$3F in rows of four, palettes 2 and 3 by row, then
    // the same with the lower rows' palettes exchanged.
    Bytes a = {0x03, kFigureOffsets, 0x01, 0x00, 0x02, 0x00, 0x11, 0x00, 0x12, 0x00};
    Bytes b = {0x03, kFigureOffsets, 0x03, 0x01, 0x04, 0x01, 0x13, 0x01, 0x14, 0x01};
    Bytes pa = {0x0F, kPortraitOffsets}, pb = {0x0F, kPortraitOffsets};
    for (int k = 0; k < 16; ++k) {
        const uint8_t tile = static_cast<uint8_t>(0x30 + k);
        pa.insert(pa.end(), {tile, static_cast<uint8_t>(2 + ((k >> 2) & 1))});
        pb.insert(pb.end(), {tile, static_cast<uint8_t>(k < 8 ? 2 + ((k >> 2) & 1) : 3 - ((k >> 2) & 1))});
    }
    const std::vector<Bytes> metas = {a, b, pa, pb};
    for (int i = 0; i < 4; ++i) {
        const uint16_t at = static_cast<uint16_t>(0x9000 + 0x40 * i);
        cart.put(bank, static_cast<uint16_t>(0x8100 + kFigureA + i), {static_cast<uint8_t>(at)});
        cart.put(bank, static_cast<uint16_t>(0x8200 + kFigureA + i), {static_cast<uint8_t>(at >> 8)});
        cart.put(bank, at, metas[static_cast<size_t>(i)]);
    }
}

// Animation `id` (below $80) of the given bank: `frames` frames (at most 6) alternating two
// metasprites.
void put_animation(CartridgeBuilder& cart, int bank, uint8_t id, uint8_t hold, uint8_t m0, uint8_t m1, int frames = 4) {
    const uint16_t at = static_cast<uint16_t>(0x9200 + 8 * id);
    cart.put(bank, static_cast<uint16_t>(0x8000 + id), {static_cast<uint8_t>(at)});
    cart.put(bank, static_cast<uint16_t>(0x8080 + id), {static_cast<uint8_t>(at >> 8)});
    Bytes rec = {static_cast<uint8_t>(frames - 1), hold};
    for (int f = 0; f < frames; ++f) rec.push_back(f & 1 ? m1 : m0);
    cart.put(bank, at, rec);
}

void put_objects(CartridgeBuilder& cart) {
    put_offsets(cart);
    put_metasprites(cart, kAnimBank);
    put_metasprites(cart, kSequenceAnimBank);
    // Every animation the scenes set: teleport-out (1, 4, $5A, $5B, $5C-$5F), map marker ($7B),
    // final opening ($20, $21, 4, $13), gallery and closing (4, $64, $65, $41, $42), end scene
    // ($08, $09, 7).
    for (uint8_t id :
         {0x01, 0x04, 0x07, 0x08, 0x09, 0x20, 0x21, 0x41, 0x42, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x64, 0x65, 0x7B})
        put_animation(cart, kAnimBank, id, kFigureHold, kFigureA, kFigureB);
    // The message screen's walker lands and starts walking on frame 4 of its drop-in; the
    // player's teleport beam ($13, also the final opening's) hands over control on its frame 4.
    put_animation(cart, kAnimBank, kDropInAnim, kFigureHold, kFigureA, kFigureB, 6);
    put_animation(cart, kAnimBank, 0x13, kFigureHold, kFigureA, kFigureB, 6);
    for (int m = 0; m < 8; ++m)
        put_animation(cart, kSequenceAnimBank, static_cast<uint8_t>(0x70 + m), kPortraitHold, kPortraitA, kPortraitB);
}

// ---- CHR ------------------------------------------------------------------------------------

// 1 KB banks $60-$7F: every tile but 0 and $24 a pattern of its own using colours 1-3.
void put_chr(CartridgeBuilder& cart) {
    Bytes chr(32 * 1024);
    for (int bank = 0; bank < 32; ++bank)
        for (int t = 0; t < 64; ++t) {
            if (t == 0 || t == 0x24) continue;
            const size_t base = static_cast<size_t>(bank * 1024 + t * 16);
            for (int r = 0; r < 8; ++r) {
                const int v = t * 7 + bank * 3 + r;
                chr[base + static_cast<size_t>(r)] =
                    static_cast<uint8_t>((0x7E >> (v & 3)) | (r == 0 || r == 7 ? 0 : 0x81));
                chr[base + 8 + static_cast<size_t>(r)] =
                    static_cast<uint8_t>(r & 1 ? 0x3C ^ (v & 0x42) : 0xC3 | (t & 0x18));
            }
        }
    cart.put_chr(0x60 * 1024, chr);
}

// ---- bank 11 --------------------------------------------------------------------------------

Bytes palette(uint8_t hue) {
    Bytes p;
    for (int i = 0; i < 8; ++i) {
        const uint8_t h = static_cast<uint8_t>((hue + i) % 12 + 1);
        p.insert(p.end(), {0x0F, h, static_cast<uint8_t>(0x10 + h), static_cast<uint8_t>(0x20 + h)});
    }
    return p;
}

void put_bank11(CartridgeBuilder& cart) {
    const int b = 11;
    cart.put(b, 0x8655, palette(0)).put(b, 0x8675, palette(4)).put(b, 0x8695, palette(8));
    cart.put(b, 0x86B5, {0x60, 0x62, 0x64, 0x65, 0x66, 0x67});
    cart.put(b, 0x86BB, {0x68, 0x6A, 0x64, 0x65, 0x66, 0x67});
    cart.put(b, 0x86C1, {0x6C, 0x6E, 0x64, 0x65, 0x66, 0x67});
    cart.put(
        b, 0x86C7,
        {0x01, 0x11, 0x21, 0x02, 0x12, 0x22, 0x03, 0x13, 0x23, 0x04, 0x14, 0x24, 0x03, 0x13, 0x23, 0x02, 0x12, 0x22});
    cart.put(b, 0x86D9, {0x0C, 0x1C, 0x2C, 0x01, 0x11, 0x21});
    cart.put(b, 0x86DF, {0x30, 0x20, 0x10, 0x0F});
    // Actors: slot 0 drops in with $5A at x $B0 from y $10; slot 1 speaks with $5B at x $40, y $A0.
    cart.put(b, 0x86E3, {kDropInAnim, 0x5B, 0xB0, 0x40, 0x10, 0xA0});
    cart.put(b, 0x86E9, {0xB8, 0x2A, 0x01, 0x20, 0xB8, 0x2B, 0x01, 0xD8});
    // Map: ten base sprites along the top (markers at entries 6-9), five late ones.
    Bytes base, late;
    for (int k = 0; k < 10; ++k)
        base.insert(base.end(),
                    {0x20, static_cast<uint8_t>(0x2C + (k & 1)), 0x00, static_cast<uint8_t>(0x30 + 0x14 * k)});
    for (int k = 0; k < 5; ++k) late.insert(late.end(), {0xC0, 0x2E, 0x01, static_cast<uint8_t>(0x40 + 0x20 * k)});
    cart.put(b, 0x86F1, base).put(b, 0x8719, late);
    // Sway: fractions at $872D, whole parts at $8731 (+$20, +$20, -$20, -$20 per frame).
    cart.put(b, 0x872D, {0x20, 0x20, 0xE0, 0xE0, 0x00, 0x00, 0xFF, 0xFF});
    Bytes stars;
    for (int k = 0; k < 10; ++k) stars.insert(stars.end(), {0x90, 0x2F, 0x02, static_cast<uint8_t>(0x18 * k)});
    cart.put(b, 0x8735, stars);
    cart.put(b, 0x875E, {0x18, 0x1C, 0x20, 0x24});
    // Six route segments of three sprites each, packed and drawn at their own OAM offsets.
    Bytes offsets, counts, oam, sprites;
    for (int i = 0; i < 6; ++i) {
        offsets.push_back(static_cast<uint8_t>(12 * i));
        counts.push_back(0x02);
        oam.push_back(static_cast<uint8_t>(12 * i));
        for (int k = 0; k < 3; ++k)
            sprites.insert(sprites.end(), {static_cast<uint8_t>(0x60 + 0x10 * i), 0x2D, 0x03,
                                           static_cast<uint8_t>(0x30 + 0x28 * i + 8 * k)});
    }
    cart.put(b, 0x8762, offsets).put(b, 0x8768, counts).put(b, 0x876E, oam).put(b, 0x8774, sprites);
}

// ---- bank 12 --------------------------------------------------------------------------------

// One PPU record: address, count - 1, data.
void record(Bytes& list, uint16_t addr, const Bytes& data) {
    list.insert(list.end(),
                {static_cast<uint8_t>(addr >> 8), static_cast<uint8_t>(addr), static_cast<uint8_t>(data.size() - 1)});
    list.insert(list.end(), data.begin(), data.end());
}
Bytes row_of(uint8_t first, int n) {
    Bytes r;
    for (int i = 0; i < n; ++i) r.push_back(static_cast<uint8_t>(first + (i % 16)));
    return r;
}

// Record lists 0-$14, addresses relative to name table $2000 (the caller ORs in the table).
std::vector<Bytes> record_lists() {
    std::vector<Bytes> lists(0x15);
    // 0, 1, $10, $11: the gallery's picture frame in name table $2400 (top and bottom borders,
    // the side columns), 6 its attribute row.
    record(lists[0], 0x2100, row_of(0x40, 32));
    record(lists[0], 0x2120, row_of(0x50, 32));
    record(lists[1], 0x2280, row_of(0x40, 32));
    record(lists[1], 0x22A0, row_of(0x50, 32));
    record(lists[0x10], 0x2140, row_of(0x60, 16));
    record(lists[0x10], 0x2160, row_of(0x60, 16));
    record(lists[0x11], 0x2240, row_of(0x70, 16));
    record(lists[0x11], 0x2260, row_of(0x70, 16));
    record(lists[6], 0x23D0, Bytes(16, 0x55));
    // 2-5: four caption rows beside each picture.
    for (int k = 0; k < 4; ++k)
        record(lists[static_cast<size_t>(2 + k)], static_cast<uint16_t>(0x2192 + 0x20 * k),
               row_of(static_cast<uint8_t>(0x0A + 3 * k), 12));
    // 7-$0F: a picture's title (picture n's list is 7 + n).
    const char* titles[9] = {"THE CITY",  "THE SEA",   "THE WOODS", "THE HILLS", "THE TOWER",
                             "THE RIVER", "THE PLAIN", "THE CAVES", "THE SKY"};
    for (int n = 0; n < 9; ++n) record(lists[static_cast<size_t>(7 + n)], 0x2172, tiles(titles[n]));
    // $12: the still picture of the opening (name table $2000).
    for (int r = 0; r < 3; ++r)
        record(lists[0x12], static_cast<uint16_t>(0x218C + 0x20 * r), row_of(static_cast<uint8_t>(0x30 + 0x10 * r), 8));
    // $13: the portrait screen's frame; $14: blanks the text lines before a portrait.
    record(lists[0x13], 0x2089, row_of(0x40, 14));
    record(lists[0x13], 0x2209, row_of(0x50, 14));
    record(lists[0x14], 0x2300, Bytes(32, 0x00));
    record(lists[0x14], 0x2340, Bytes(32, 0x00));
    for (Bytes& l : lists) l.push_back(0xFF);
    return lists;
}

void put_bank12(CartridgeBuilder& cart) {
    const int b = kFinalBank;
    cart.put(b, 0x8626, {0x60, 0x62, 0x64, 0x65, 0x66, 0x67});  // opening
    cart.put(b, 0x862C, {0x68, 0x6A, 0x64, 0x65, 0x66, 0x67});  // gallery
    cart.put(b, 0x8632, {0x6C, 0x6E, 0x64, 0x65, 0x70, 0x71});  // portraits
    cart.put(b, 0x8638, {0x74, 0x76, 0x64, 0x65, 0x66, 0x67});  // credits
    cart.put(b, 0x863E, palette(1));
    Bytes gallery = palette(5), portrait = palette(9);
    gallery.resize(16);
    portrait.resize(16);
    cart.put(b, 0x865E, gallery).put(b, 0x866E, portrait).put(b, 0x867E, palette(2));
    cart.put(b, 0x869E, {0xB8, 0x2A, 0x01, 0x20, 0xB8, 0x2B, 0x01, 0xD8});
    // Glide actors: slot 1 stands ($41, y $90, x $60), slot 2 glides ($42, y $50, from x $F0).
    cart.put(b, 0x86A6, {0x41, 0x42, 0x90, 0x50, 0x60, kGlideStartX});
    cart.put(b, 0x86AC, {0x01, 0x00, 0x01, 0x00});
    cart.put(b, 0x86B0, {0x0F, 0x16, 0x26, 0x36, 0x0F, 0x1A, 0x2A, 0x3A});
    for (int m = 0; m < 8; ++m) {
        cart.put(b, static_cast<uint16_t>(0x86B8 + m), {static_cast<uint8_t>(0x70 + m)});
        cart.put(b, static_cast<uint16_t>(0x86C0 + m), {static_cast<uint8_t>(0x20 + m)});
        cart.put(b, static_cast<uint16_t>(0x86C8 + m), {kPortraitTypingFrame});
    }
    // Opening actors: slot 0 ($20) at x $70, y $A0 walks off to the right; slot 1 ($21) at x $40.
    cart.put(b, 0x86D0, {0x20, 0x21, 0x70, 0x40, 0xA0, 0xA0});
    cart.put(
        b, 0x86D6,
        {0x01, 0x11, 0x21, 0x02, 0x12, 0x22, 0x03, 0x13, 0x23, 0x04, 0x14, 0x24, 0x05, 0x15, 0x25, 0x06, 0x16, 0x26});
    const std::vector<Bytes> lists = record_lists();
    uint16_t at = 0x8A00;
    for (size_t k = 0; k < lists.size(); ++k) {
        cart.put(b, static_cast<uint16_t>(0x8903 + k), {static_cast<uint8_t>(at)});
        cart.put(b, static_cast<uint16_t>(0x8918 + k), {static_cast<uint8_t>(at >> 8)});
        cart.put(b, at, lists[k]);
        at = static_cast<uint16_t>(at + 0x50);
    }
}

// ---- bank 13: pictures ------------------------------------------------------------------------

void put_pictures(CartridgeBuilder& cart) {
    for (int n = 0; n < kPictures; ++n) {
        const uint16_t at = static_cast<uint16_t>(0xA400 + 0x50 * n);
        Bytes list;
        for (int k = 0; k < kPictureSprites; ++k) {
            const int r = k / 4, c = k % 4;
            list.insert(list.end(), {static_cast<uint8_t>(0x48 + 8 * r), static_cast<uint8_t>(0x30 + ((n + k) & 15)),
                                     static_cast<uint8_t>(2 + ((r + n) & 1)), static_cast<uint8_t>(0x28 + 8 * c)});
        }
        list.push_back(0xFF);
        cart.put(kPictureBank, static_cast<uint16_t>(0xA04D + n), {static_cast<uint8_t>(at)});
        cart.put(kPictureBank, static_cast<uint16_t>(0xA056 + n), {static_cast<uint8_t>(at >> 8)});
        cart.put(kPictureBank, at, list);
        const uint8_t h = static_cast<uint8_t>(1 + n);
        cart.put(kPictureBank, static_cast<uint16_t>(0xA360 + 8 * n),
                 {0x0F, h, static_cast<uint8_t>(0x10 + h), static_cast<uint8_t>(0x30 + h), 0x0F,
                  static_cast<uint8_t>(h + 2), static_cast<uint8_t>(0x12 + h), 0x20});
    }
}

// ---- bank 15: credits and end scene -----------------------------------------------------------

void put_credits(CartridgeBuilder& cart) {
    const int b = kCreditsBank;
    Bytes sprites;
    for (int k = 0; k < 12; ++k)
        sprites.insert(sprites.end(),
                       {static_cast<uint8_t>(0x14 * k), static_cast<uint8_t>(0x27 + (k & 3)),
                        static_cast<uint8_t>(k & 3), static_cast<uint8_t>(k < 6 ? 0x10 + 4 * k : 0xC8 + 4 * (k - 6))});
    cart.put(b, 0xA202, sprites);
    // Both figures walk on line $7C; slot 0 lands on $7D after its jump.
    cart.put(b, 0xA232, {0x08, 0x09, 0x7C, 0x7C});
    Bytes upper, lower;
    for (int k = 0; k < kEndSceneTilePairs; ++k) {
        upper.push_back(static_cast<uint8_t>(0x30 + k));
        lower.push_back(static_cast<uint8_t>(0x40 + k));
    }
    cart.put(b, 0xA236, upper).put(b, 0xA242, lower);
    const char* words[] = {"STAFF", "DIRECTOR", "PLANNER", "PROGRAMMER", "DESIGNER", "MUSIC",
                           "SOUND", "GRAPHICS", "STORY",   "TESTER",     "PRODUCER", "THANKS TO"};
    uint16_t at = 0xA300;
    for (int i = 0; i < kCreditLines; ++i) {
        const int row = i < kCreditLines - 1 ? (i % kCreditLinesPerPass) * kCreditRowStep : kLastCreditRow;
        std::string text = words[i % 12];
        if (i % 3 == 1) text += " " + std::string(1, static_cast<char>('1' + i % 9));
        if (i == kCreditLines - 1) text = "THE END";
        const Bytes t = tiles(text);
        const uint8_t blanks = static_cast<uint8_t>((32 - t.size()) / 2);
        Bytes line = {static_cast<uint8_t>(row), static_cast<uint8_t>(blanks - 1), static_cast<uint8_t>(t.size() - 1)};
        line.insert(line.end(), t.begin(), t.end());
        cart.put(b, static_cast<uint16_t>(0xA24E + i), {static_cast<uint8_t>(at)});
        cart.put(b, static_cast<uint16_t>(0xA289 + i), {static_cast<uint8_t>(at >> 8)});
        cart.put(b, at, line);
        at = static_cast<uint16_t>(at + 0x20);
    }
}

// ---- bank 1: the portraits' sprite sets ---------------------------------------------------------

void put_sprite_sets(CartridgeBuilder& cart) {
    for (int m = 0; m < 8; ++m) {
        const int set = 0x20 + m;
        cart.put(kSpriteSetBank, static_cast<uint16_t>(0xA200 + 2 * set), {0x70, 0x71});
        const uint8_t h = static_cast<uint8_t>(1 + m);
        cart.put(kSpriteSetBank, static_cast<uint16_t>(0xA030 + 8 * set),
                 {0x0F, 0x07, static_cast<uint8_t>(0x10 + h), 0x36, 0x0F, 0x0C, static_cast<uint8_t>(0x20 + h), 0x30});
    }
}

// ---- screens ----------------------------------------------------------------------------------

void put_screens(CartridgeBuilder& cart) {
    StageDataBuilder scene, gallery, screens;
    // Message screen (2) and map (0) of stage $16: the default pattern with a floor row.
    for (int c = 0; c < 8; ++c) scene.layout_block(2, 48 + c, 0x3C);
    scene.put(cart, kSceneStageBank);
    gallery.put(cart, kGalleryStageBank);
    screens.put(cart, kScreenBank);
    cart.put(kFixedLow, static_cast<uint16_t>(kStageBankTable + 0x13), {static_cast<uint8_t>(kScreenBank)});
    cart.put(kFixedLow, static_cast<uint16_t>(kStageBankTable + 0x14), {static_cast<uint8_t>(kGalleryStageBank)});
    cart.put(kFixedLow, static_cast<uint16_t>(kStageBankTable + 0x16), {static_cast<uint8_t>(kSceneStageBank)});
}

}  // namespace

void put_scene_data(CartridgeBuilder& cart) {
    put_screens(cart);
    put_bank11(cart);
    put_bank12(cart);
    put_pictures(cart);
    put_messages(cart);
    put_credits(cart);
    put_sprite_sets(cart);
    put_objects(cart);
    put_chr(cart);
}

}  // namespace scene_data
