// The sound driver's services: data reader, next effect byte, multiply, channel silencer,
// register writers and the jump-table routine, on a synthetic cartridge.

#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "game/sound/internal.h"
#include "nes/apu.h"
#include "nes/mapper.h"
#include "runtime/bus.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/sound_data.h"

namespace {

// Copies the mapper's current registers so a test can check R6, R7 and the bank select after a
// driver call.
MapperState mapper() {
    MapperState st{};
    mapper_get_state(&st);
    return st;
}

// A cartridge whose three sound banks carry marker bytes at the places the tests read.
CartridgeBuilder marked_cart() {
    // The markers sit on the boundaries the reader has to get right: $A0FF and $A100 straddle a
    // page, $BFFF is the last address of bank 23, and $C000 and $DFFF are the first and last of
    // bank 24.
    CartridgeBuilder cart;
    sound_data::put(cart, 0x8A50, {0x11});
    sound_data::put(cart, 0xA0FF, {0x80});
    sound_data::put(cart, 0xA100, {0x00});
    sound_data::put(cart, 0xBFFF, {0x23});
    sound_data::put(cart, 0xC000, {0x9C});
    sound_data::put(cart, 0xC123, {0x42});
    sound_data::put(cart, 0xDFFF, {0x24});
    return cart;
}

struct ReadCase {
    uint16_t addr;
    uint8_t value;
    // True from $C000 up, where the read has to swap bank 24 into the $A000 window and so leaves a
    // trace in the bank select.
    bool through_bank24;
};

TEST(SoundReader, ReadsEachSoundBankAndPutsBank23Back) {
    const ReadCase cases[] = {
        {0x8A50, 0x11, false}, {0xA0FF, 0x80, false}, {0xA100, 0x00, false},
        {0xBFFF, 0x23, false}, {0xC000, 0x9C, true},  {0xC123, 0x42, true},
        {0xDFFF, 0x24, true},
    };
    for (const ReadCase& c : cases) {
        Machine m(marked_cart());
        m.map_prg(0x16, 0x05);  // bank 5 at $A000 before the read: the reader must not care
        m.map_prg(0x16, 0x17);
        nes_write(0x8000, 6);   // bank select left at R6: only bank 24 reads change it
        g_cpu.A = static_cast<uint8_t>(c.addr >> 8);
        g_cpu.Y = static_cast<uint8_t>(c.addr);
        ASSERT_EQ(m.call(func_803A_b11), 1);
        SCOPED_TRACE(c.addr);
        EXPECT_EQ(g_cpu.A, c.value);
        EXPECT_EQ(g_cpu.Y, 0);
        // The flags describe the byte read: $00 must set Z, and $80 and $9C must set N.
        EXPECT_EQ(g_cpu.Z, c.value == 0);
        EXPECT_EQ(g_cpu.N, c.value >> 7);
        // The pointer keeps the address as the caller gave it, even for bank 24, whose bytes are
        // fetched through the $A000 window.
        EXPECT_EQ(m.ram(sound_data_ptr), c.addr & 0xFF);
        EXPECT_EQ(m.ram(sound_data_ptr + 1), c.addr >> 8);
        MapperState st = mapper();
        EXPECT_EQ(st.mmc3_regs[7], 0x17);
        EXPECT_EQ(st.mmc3_regs[6], 0x16);
        // A read below $C000 must leave the select at R6, as set above; a bank 24 read ends by
        // writing R7, so the select stays at 7.
        EXPECT_EQ(st.mmc3_bank_select & 7, c.through_bank24 ? 7 : 6);
        // If bank 24 were still mapped here, this would read its first marker, $9C, instead of 0.
        EXPECT_EQ(nes_read(0xA000), 0);  // bank 23's first byte is back in the window
    }
}

TEST(SoundReader, ReadBank24RestoresBank23EvenWhenAnotherBankWasMapped) {
    Machine m(marked_cart());
    // R7 starts at bank 5 but must end at $17: the reader puts back a fixed bank, not the one it
    // found, so a caller's own mapping at $A000 does not survive a bank 24 read.
    m.map_prg(0x16, 0x05);
    g_cpu.A = 0xC1;
    g_cpu.Y = 0x23;
    ASSERT_EQ(m.call(func_803A_b11), 1);
    EXPECT_EQ(g_cpu.A, 0x42);
    EXPECT_EQ(mapper().mmc3_regs[7], 0x17);
}

TEST(SoundReader, NextEffectByteAdvancesEffectPtrAcrossAPage) {
    Machine m(marked_cart());
    m.map_prg(0x16, 0x17);
    // Low byte first, so the pointer is $A0FF and its first increment must carry into the high
    // byte.
    m.set_ram(effect_ptr, {0xFF, 0xA0});
    ASSERT_EQ(m.call(func_8386_b11), 1);
    EXPECT_EQ(g_cpu.A, 0x80);
    EXPECT_EQ(g_cpu.N, 1);
    EXPECT_EQ(m.ram(effect_ptr), 0x00);
    EXPECT_EQ(m.ram(effect_ptr + 1), 0xA1);
    ASSERT_EQ(m.call(func_8386_b11), 1);
    EXPECT_EQ(g_cpu.A, 0x00);
    // The pointer bytes are now $01 and $A1, both nonzero, so Z can only come from the data byte
    // and not from the increment.
    EXPECT_EQ(g_cpu.Z, 1);
    EXPECT_EQ(m.ram(effect_ptr), 0x01);
    EXPECT_EQ(m.ram(effect_ptr + 1), 0xA1);
}

TEST(SoundReader, NextEffectByteReadsBank24) {
    Machine m(marked_cart());
    m.map_prg(0x16, 0x17);
    m.set_ram(effect_ptr, {0x23, 0xC1});
    ASSERT_EQ(m.call(func_8386_b11), 1);
    EXPECT_EQ(g_cpu.A, 0x42);
    EXPECT_EQ(m.ram(effect_ptr), 0x24);
    EXPECT_EQ(mapper().mmc3_regs[7], 0x17);
}

struct MulCase {
    uint8_t a, b;
};

TEST(SoundMultiply, ProductHighByteInC1LowInC2) {
    // Covers the largest product ($FF x $FF = $FE01), a zero on either side, and a mixed bit
    // pattern ($C3 x $5A = $448E).
    const MulCase cases[] = {{0xFF, 0xFF}, {0xFF, 0x00}, {0x00, 0xFF}, {0x10, 0x20},
                             {0x80, 0x03}, {0x0A, 0xFF}, {0x01, 0x01}, {0xC3, 0x5A}};
    for (const MulCase& c : cases) {
        Machine m;
        // The $77 is filler where the low byte of the product goes; a zero product must overwrite
        // it too.
        m.set_ram(sound_data_ptr, {c.a, 0x77});
        m.set_ram(sound_temp, {c.b});
        ASSERT_EQ(m.call(func_8006_b11), 1);
        unsigned p = c.a * c.b;
        EXPECT_EQ(m.ram(sound_data_ptr), p >> 8) << int(c.a) << " x " << int(c.b);
        EXPECT_EQ(m.ram(sound_data_ptr + 1), p & 0xFF) << int(c.a) << " x " << int(c.b);
        // The second factor survives the call, while the first is replaced by the product's high
        // byte.
        EXPECT_EQ(m.ram(sound_temp), c.b);
        EXPECT_EQ(g_cpu.Y, 0);
    }
}

// Register 0 of each channel as the APU model holds it after a write.
struct Reg0 {
    int halt, constant, volume, duty;
};
Reg0 pulse_reg0(const PulseChannel& p) { return {p.halt, p.constant_volume, p.volume, p.duty}; }
// Noise has no duty bits, so that field is fixed at 0 to keep the comparison uniform.
Reg0 noise_reg0() { return {g_apu_noise.halt, g_apu_noise.constant_volume, g_apu_noise.volume, 0}; }

// Gives the four channels a loud, known state, so a write to the wrong channel shows up as a
// changed field.
void fill_registers() {
    for (uint16_t r : {0x4000, 0x4004, 0x400C}) nes_write(r, 0xEF);  // duty 3, halt, envelope, volume 15
    nes_write(0x4008, 0xFF);
}

TEST(SoundSilence, EachVoiceSilencesItsOwnChannel) {
    // Effect voices X = ch and music voices X = $28 + ch reach the same registers.
    for (uint8_t x : {0x00, 0x01, 0x02, 0x03, 0x28, 0x29, 0x2A, 0x2B}) {
        Machine m;
        fill_registers();
        g_cpu.X = x;
        ASSERT_EQ(m.call(func_80D8_b11), 1);
        SCOPED_TRACE(x);
        // $28 has its low two bits clear, so $2B and $03 both give channel 3.
        int ch = x & 3;
        // Channels run opposite to the register blocks: channel 3 is at offset 0 ($4000) and
        // channel 0 at offset 12 ($400C).
        EXPECT_EQ(g_cpu.Y, 4 * (3 - ch));
        EXPECT_EQ(g_cpu.X, x);
        // This is $30 decoded: duty 0, halt and constant volume set, volume 0.
        Reg0 silent{1, 1, 0, 0};
        Reg0 untouched{1, 0, 15, 3};
        auto same = [](Reg0 a, Reg0 b) {
            return a.halt == b.halt && a.constant == b.constant && a.volume == b.volume && a.duty == b.duty;
        };
        EXPECT_TRUE(same(pulse_reg0(g_apu_pulse1), ch == 3 ? silent : untouched));
        EXPECT_TRUE(same(pulse_reg0(g_apu_pulse2), ch == 2 ? silent : untouched));
        EXPECT_TRUE(same(noise_reg0(), ch == 0 ? Reg0{1, 1, 0, 0} : Reg0{1, 0, 15, 0}));
        // The triangle has no volume bits, so it is silenced by writing 0 to $4008, which clears
        // both the control flag and the linear reload value.
        EXPECT_EQ(g_apu_triangle.linear_reload_value, ch == 1 ? 0 : 0x7F);
        EXPECT_EQ(g_apu_triangle.control, ch == 1 ? 0 : 1);
        EXPECT_EQ(g_cpu.A, ch == 1 ? 0x00 : 0x30);
    }
}

TEST(SoundRegisters, StoreAtOffsetYWritesThatRegister) {
    Machine m;
    g_cpu.A = 0x0B;
    g_cpu.Y = 0x0E;  // $400E: noise mode 0, period 11
    ASSERT_EQ(m.call(func_80E8_b11), 1);
    EXPECT_EQ(g_apu_noise.period_index, 11);
    EXPECT_EQ(g_apu_noise.mode, 0);
}

struct WriteCase {
    uint8_t x, y, a;
    // The expected register is 4 * (3 - (x & 3)) + y; voice $02 with register 2 gives 4 + 2 = $06.
    uint8_t offset;
};

TEST(SoundRegisters, RegisterWriteFindsTheChannelOfTheVoice) {
    const WriteCase cases[] = {
        {0x00, 2, 0x85, 0x0E},  // noise, register 2: mode 1, period 5
        {0x2B, 0, 0x9F, 0x00},  // pulse 1 (music voice), register 0
        {0x02, 2, 0x34, 0x06},  // pulse 2, timer low
        {0x29, 0, 0xC5, 0x08},  // triangle, linear counter
    };
    for (const WriteCase& c : cases) {
        Machine m;
        fill_registers();
        g_cpu.X = c.x;
        g_cpu.Y = c.y;
        g_cpu.A = c.a;
        ASSERT_EQ(m.call(func_80EC_b11), 1);
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(g_cpu.A, c.a);
        EXPECT_EQ(g_cpu.Y, c.offset);
        EXPECT_EQ(m.ram(sound_temp), c.y);
        switch (c.offset) {
        case 0x0E:
            EXPECT_EQ(g_apu_noise.mode, 1);
            EXPECT_EQ(g_apu_noise.period_index, 5);
            break;
        case 0x00:
            EXPECT_EQ(g_apu_pulse1.duty, 2);
            EXPECT_EQ(g_apu_pulse1.volume, 15);
            EXPECT_EQ(g_apu_pulse1.constant_volume, 1);
            EXPECT_EQ(g_apu_pulse2.volume, 15);
            EXPECT_EQ(g_apu_pulse2.constant_volume, 0);
            break;
        case 0x06:
            EXPECT_EQ(g_apu_pulse2.timer & 0xFF, 0x34);
            EXPECT_EQ(g_apu_pulse1.timer & 0xFF, 0);
            break;
        case 0x08:
            EXPECT_EQ(g_apu_triangle.control, 1);
            // $C5 splits into bit 7, the control flag, and a reload value of $45.
            EXPECT_EQ(g_apu_triangle.linear_reload_value, 0x45);
            break;
        }
    }
}

// ---- the jump-table routine -----------------------------------------------------------

std::vector<int> g_handled;
uint8_t g_handler_y, g_handler_a;
uint8_t g_ptr_lo, g_ptr_hi;
// Copies the registers and pointer at handler entry, because code that runs later may change them
// before the test looks.
void record(int n) {
    g_handled.push_back(n);
    g_handler_y = g_cpu.Y;
    g_handler_a = g_cpu.A;
    g_ptr_lo = nes_read(sound_data_ptr);
    g_ptr_hi = nes_read(sound_data_ptr + 1);
}
void handler0() { record(0); rts(); }
void handler1() { record(1); rts(); }
void handler2() { record(2); rts(); }
// A caller at $9000 in bank 22: JSR $8023 followed by a three-entry table; the code after
// the table must never run.
void table_caller() {
    // The routine takes its table from the return address and drops it, so control must not come
    // back here; 99 in the log would mean that it did.
    if (!jsr(0x9000, func_8023_b11)) return;
    g_handled.push_back(99);
    rts();
}
// The caller's caller: what runs after the handler's RTS, with S as before its JSR.
uint8_t g_s_before, g_s_after;
void outer() {
    g_s_before = g_cpu.S;
    // This call does complete: the handler's RTS returns here, because the table routine has
    // already removed the inner return address.
    if (!jsr(0x9100, table_caller)) return;
    g_s_after = g_cpu.S;
    g_handled.push_back(100);
    rts();
}

TEST(SoundTableJump, JumpsToEntryAAndTheHandlerReturnsToTheCallersCaller) {
    CartridgeBuilder cart;
    // The JSR at $9000 is three bytes long, so the table starts at $9003. Entries are low byte
    // first: $10, $94 is $9410.
    sound_data::put(cart, 0x9003, {0x10, 0x94, 0x20, 0x94, 0xFE, 0x94});
    ScopedRoutine h0(0x9410, 11, handler0, "test_handler0");
    ScopedRoutine h1(0x9420, 11, handler1, "test_handler1");
    ScopedRoutine h2(0x94FE, 11, handler2, "test_handler2");
    for (int index = 0; index < 3; ++index) {
        Machine m(cart);
        m.map_prg(0x16, 0x17);
        g_handled.clear();
        g_cpu.A = static_cast<uint8_t>(index);
        ASSERT_EQ(m.call(outer), 1);
        // Exactly one handler ran, then the outer caller resumed.
        ASSERT_EQ(g_handled, (std::vector<int>{index, 100}));
        // Y ends on the entry's high byte, counted from the pushed return address $9002: entry 2
        // gives 6, and $9002 + 6 = $9008.
        EXPECT_EQ(g_handler_y, 2 * index + 2);
        const uint16_t targets[] = {0x9410, 0x9420, 0x94FE};
        EXPECT_EQ(g_handler_a, targets[index] & 0xFF);
        EXPECT_EQ(g_ptr_lo, targets[index] & 0xFF);
        EXPECT_EQ(g_ptr_hi, targets[index] >> 8);
        // An unchanged S shows that dropping the inner return address left the stack balanced.
        EXPECT_EQ(g_s_after, g_s_before);
    }
}

}  // namespace
