// Synthetic sound data for tests: header, records, effect steps and stream items written at
// their sound-data addresses.
#include "tests/support/sound_data.h"

#include <stdexcept>

namespace sound_data {

// Each range includes its first address and excludes its end, so $9FFF is in bank 22 and $A000 in
// bank 23.
int bank_of(uint16_t addr) {
    if (addr >= 0x8000 && addr < 0xA000) return kBank22;
    if (addr >= 0xA000 && addr < 0xC000) return kBank23;
    if (addr >= 0xC000 && addr < 0xE000) return kBank24;
    return -1;
}

void put(CartridgeBuilder& cart, uint16_t addr, const std::vector<uint8_t>& bytes) {
    // A run may cross from one 8 KB bank into the next, as the reader's address does.
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The bank is looked up for each byte, so two bytes at $9FFF land in banks 22 and 23. A
        // run that reaches $E000 throws only there, after its earlier bytes have gone into the
        // cart.
        uint16_t a = static_cast<uint16_t>(addr + i);
        int bank = bank_of(a);
        if (bank < 0) throw std::out_of_range("sound data outside $8000-$DFFF");
        cart.put(bank, a, {bytes[i]});
    }
}

void header(CartridgeBuilder& cart, uint8_t count, uint16_t instruments,
            const std::vector<uint16_t>& sounds) {
    // count is stored as passed, not checked against sounds.size(); the caller keeps the two in
    // step.
    std::vector<uint8_t> b{count, static_cast<uint8_t>(instruments >> 8), static_cast<uint8_t>(instruments)};
    for (uint16_t s : sounds) {
        b.push_back(static_cast<uint8_t>(s >> 8));
        b.push_back(static_cast<uint8_t>(s));
    }
    put(cart, kHeader, b);
}

void sound_pointer(CartridgeBuilder& cart, int i, uint16_t record) {
    // The 3 skips the count and the instrument address, so i = 2 writes $8A47 and $8A48. A later
    // header() call whose list reaches sound i replaces this pointer.
    put(cart, static_cast<uint16_t>(kHeader + 3 + 2 * i),
        {static_cast<uint8_t>(record >> 8), static_cast<uint8_t>(record)});
}

void music(CartridgeBuilder& cart, uint16_t at, uint16_t pulse1, uint16_t pulse2,
           uint16_t triangle, uint16_t noise) {
    // The leading 0 sets this record apart from an effect, whose first byte holds a priority of at
    // least 1.
    std::vector<uint8_t> b{0};
    for (uint16_t s : {pulse1, pulse2, triangle, noise}) {
        b.push_back(static_cast<uint8_t>(s >> 8));
        b.push_back(static_cast<uint8_t>(s));
    }
    put(cart, at, b);
}

void effect(CartridgeBuilder& cart, uint16_t at, uint8_t priority, bool repeating,
            const std::vector<uint8_t>& steps) {
    // The mask keeps a large priority out of the repeat bit; priority 5 with repeat gives $85. No
    // end marker is added, so steps must bring its own end_step().
    std::vector<uint8_t> b{static_cast<uint8_t>((priority & 0x7F) | (repeating ? 0x80 : 0))};
    b.insert(b.end(), steps.begin(), steps.end());
    put(cart, at, b);
}

void instrument(CartridgeBuilder& cart, uint16_t table, int n, const std::array<uint8_t, 8>& bytes) {
    put(cart, static_cast<uint16_t>(table + 8 * (n - 1)), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> channel_entry(const std::vector<Field>& fields, uint8_t note_byte) {
    uint8_t mask = 0;
    for (const Field& f : fields) mask = static_cast<uint8_t>(mask | 1 << f.number);
    std::vector<uint8_t> b{mask};
    // Values go out by field number, whatever order the caller listed them in: {3, $10}, {0, $02}
    // with note $30 gives $09 $02 $10 $30. A field number may appear only once, since the mask has
    // one bit for it but both values would be written.
    for (int n = 0; n < 8; ++n)
        for (const Field& f : fields)
            if (f.number == n) b.push_back(f.value);
    b.push_back(note_byte);
    return b;
}

std::vector<uint8_t> step(const Step& s) {
    // The bits record whether a field is present, not its value, so a gate of 0 is still written.
    // The fields must follow in bit order; gate 5, length 8, mask 1 gives $02 $05 $08 $01, then
    // the entry.
    uint8_t h = static_cast<uint8_t>((s.loop_count ? 1 : 0) | (s.gate ? 2 : 0) | (s.transpose ? 4 : 0));
    std::vector<uint8_t> b{h};
    if (s.loop_count) {
        b.push_back(*s.loop_count);
        b.push_back(static_cast<uint8_t>(s.loop_target >> 8));
        b.push_back(static_cast<uint8_t>(s.loop_target));
    }
    if (s.gate) b.push_back(*s.gate);
    if (s.transpose) b.push_back(*s.transpose);
    b.push_back(s.length);
    b.push_back(s.mask);
    for (const auto& e : s.entries) b.insert(b.end(), e.begin(), e.end());
    return b;
}

std::vector<uint8_t> step(uint8_t length, uint8_t mask, const std::vector<std::vector<uint8_t>>& entries) {
    Step s;
    s.length = length;
    s.mask = mask;
    s.entries = entries;
    return step(s);
}

std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> b;
    for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// At most 32 rates fit before the octave thresholds at $8953.
void envelope_rates(CartridgeBuilder& cart, const std::vector<uint8_t>& rates) { put(cart, 0x8933, rates); }

void octave_thresholds(CartridgeBuilder& cart, const std::array<uint8_t, 8>& thresholds) {
    // The last two thresholds, at $8959 and $895A, are the same bytes as pitch entry 0, so the
    // later write wins.
    put(cart, 0x8953, std::vector<uint8_t>(thresholds.begin(), thresholds.end()));
}

void pitch_entry(CartridgeBuilder& cart, int e, uint16_t value) {
    // Low byte first, unlike the sound pointers and stream addresses.
    put(cart, static_cast<uint16_t>(0x8959 + 2 * e), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

uint16_t pitch_for_period(uint16_t t) {
    // The period is a mantissa of $0700-$0EFF shifted right 7 - octave times: pick the
    // octave that brings t << shift into that range.
    for (int octave = 7; octave >= 0; --octave) {
        // Trying the smallest shift first settles periods that fit twice: $0700 is taken
        // unshifted, though $0E00 is in range too.
        unsigned m = static_cast<unsigned>(t) << (7 - octave);
        if (m >= 0x0700 && m <= 0x0EFF) {
            // The high byte packs octave * 8 plus the mantissa's high byte less 7. For t = $1AB, a
            // shift of 3 gives $0D58 at octave 4, so v = 32 + 13 - 7 = $26 and the result is
            // $2658.
            unsigned v = static_cast<unsigned>(octave) * 8 + (m >> 8) - 7;
            return static_cast<uint16_t>(v << 8 | (m & 0xFF));
        }
    }
    throw std::out_of_range("timer period outside what a pitch value can give");
}

void durations(CartridgeBuilder& cart, const std::array<uint8_t, 7>& normal, const std::array<uint8_t, 7>& alt) {
    // Code 1 is the first byte of each table, as there is no entry for code 0.
    put(cart, 0x891C, std::vector<uint8_t>(normal.begin(), normal.end()));
    put(cart, 0x8915, std::vector<uint8_t>(alt.begin(), alt.end()));
}

void octave_bases(CartridgeBuilder& cart, const std::array<uint8_t, 16>& bases) {
    put(cart, 0x8923, std::vector<uint8_t>(bases.begin(), bases.end()));
}

}  // namespace sound_data
