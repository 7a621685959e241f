// The live-inspection debug commands over a real loopback socket: every reply is one JSON
// line with exactly its keys, in order, and the values read from the machine state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tests/tools/debug_command_client.h"

// Watchdog report (never set by the program itself).

namespace {

using Keys = std::vector<std::string>;

// Key order shared by the read_ram, read_ppu and undecoded read_chr replies. Since keys_of is
// compared as a vector, a moved, missing or extra key fails the test.
const Keys kReadKeys = {"id", "ok", "addr", "len", "hex"};

// Compares the whole reply, so an error that carries an extra field fails as well. The text is
// spliced into JSON source unescaped, so it must contain no quote or backslash.
void expect_error(const ojson& j, int id, const std::string& text) {
    EXPECT_EQ(j, ojson::parse("{\"id\":" + std::to_string(id) + ",\"ok\":false,\"error\":\"" + text + "\"}"))
        << j.dump();
}

// Adds nothing to DebugCommandTest, which supplies the requests and the machine; the subclass
// gives these tests a suite name of their own.
class DebugInspectTest : public DebugCommandTest {};

TEST_F(DebugInspectTest, FrameReportsCounterAndLastRoutine) {
    // Larger than 32 bits can hold: a counter cut to 32 bits on its way into the reply would show
    // 705032704 instead.
    g_frame_count = 5000000000ULL;
    ojson j = request(R"({"cmd":"frame","id":3})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "frame", "last_func"}));
    EXPECT_EQ(j["id"], 3);
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["frame"], 5000000000ULL);
    EXPECT_EQ(j["last_func"], "(none)");

    trelk_stack_push("func_C0DE");
    // A command may also be sent as a bare word instead of a JSON object; with no id to echo, the
    // reply carries id 0.
    j = request("frame");
    trelk_stack_pop();
    EXPECT_EQ(j["id"], 0);
    EXPECT_EQ(j["last_func"], "func_C0DE");
}

TEST_F(DebugInspectTest, GetRegistersReportsTheStoredBytes) {
    g_cpu = Cpu6502{0x12, 0x34, 0x56, 0xFD, 0x00, 1, 0, 1, 1, 0, 1};  // P is not rebuilt
    g_current_bank = 7;
    g_frame_count = 99;
    ojson j = request(R"({"cmd":"get_registers","id":8})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "A", "X", "Y", "S", "P", "N", "V", "D", "I", "Z", "C", "bank", "frame"}));
    EXPECT_EQ(j, ojson::parse(R"({"id":8,"ok":true,"A":"0x12","X":"0x34","Y":"0x56","S":"0xFD","P":"0x00",)"
                              R"("N":1,"V":0,"D":1,"I":1,"Z":0,"C":1,"bank":7,"frame":99})"));
}

// A machine whose address spaces hold a marker byte at each edge.
void mark_memories() {
    // Each marker has its own value, so a returned byte identifies both the memory and the edge it
    // came from. The cases that use these markers also count on the unmarked bytes around them
    // reading as 0.
    g_ram[0x000] = 0x11;
    g_ram[0x001] = 0x22;
    g_ram[0x7FF] = 0x33;
    g_ppu_nt[0x000] = 0x44;
    g_ppu_nt[0xFFF] = 0x45;
    g_ppu_pal[0x00] = 0x55;
    g_ppu_pal[0x1F] = 0x56;
    g_sram[0x0000] = 0x66;
    g_sram[0x1FFF] = 0x67;
    g_ppu_oam[0x00] = 0x77;
    g_ppu_oam[0xFF] = 0x78;
    g_chr_ram[0x0000] = 0x88;
    g_chr_ram[0x1FFF] = 0x89;
}

TEST_F(DebugInspectTest, ReadRamCoversTheDebugAddressSpace) {
    mark_memories();
    struct Case {
        std::string args;
        std::string addr;  // echoed start
        std::string hex;
    };
    // Each case sits on a region edge or just across one. $1FFF folds to $07FF in the 2 KB RAM,
    // hence 33, and a two-byte read from $07FF wraps on to $0800, which is RAM byte 0 again.
    // $10000 must give 00: cut to 16 bits it would become $0000 and return 11.
    const Case cases[] = {
        {R"("addr":"0x0000","len":2)", "0x0000", "1122"},
        {R"("addr":"0x0800","len":2)", "0x0800", "1122"},  // mirror
        {R"("addr":"0x1FFF")", "0x1FFF", "33"},
        {R"("addr":"0x07FF","len":2)", "0x07FF", "3311"},  // into the first mirror
        {R"("addr":"0x2000")", "0x2000", "44"},
        {R"("addr":"2FFF","len":2)", "0x2FFF", "4500"},     // $3000 reads 0
        {R"("addr":"0x3F00")", "0x3F00", "55"},
        {R"("addr":"0x3F1F","len":2)", "0x3F1F", "5600"},
        {R"("addr":"0x4000")", "0x4000", "00"},
        {R"("addr":"0x6000")", "0x6000", "66"},
        {R"("addr":"0x7FFF","len":2)", "0x7FFF", "6700"},
        {R"("addr":"0xFE00")", "0xFE00", "77"},
        {R"("addr":"0xFEFF","len":2)", "0xFEFF", "7800"},
        {R"("addr":300,"len":0)", "0x0300", "00"},           // bare hex; length at least 1
        {R"("addr":"0x10000")", "0x10000", "00"},
    };
    for (const Case& c : cases) {
        ojson j = request(R"({"cmd":"read_ram","id":5,)" + c.args + "}");
        EXPECT_EQ(keys_of(j), kReadKeys) << c.args;
        EXPECT_EQ(j["id"], 5);
        EXPECT_EQ(j["addr"], c.addr) << c.args;
        // The expected length is taken from the expected hex at two digits per byte, so the case
        // asking for length 0 must report 1.
        EXPECT_EQ(j["len"], static_cast<int>(c.hex.size() / 2)) << c.args;
        EXPECT_EQ(j["hex"], c.hex) << c.args;
    }
    // Lengths are clamped to 256.
    ojson j = request(R"({"cmd":"read_ram","addr":"0","len":300})");
    EXPECT_EQ(j["len"], 256);
    EXPECT_EQ(j["hex"], hex_of(g_ram, 256));
    // A failed command still echoes the id of its request; the bare word on the next line has none
    // and gets 0.
    expect_error(request(R"({"cmd":"read_ram","id":6,"len":2})"), 6, "missing addr");
    expect_error(request("read_ram"), 0, "missing addr");
}

TEST_F(DebugInspectTest, ReadPpuCoversThePpuAddressSpace) {
    mark_memories();
    // Address 0 means pattern memory here, not CPU RAM, so the same "0x0000" that gives 11 in
    // read_ram gives 88. $3000 reads 0 and does not mirror the nametable at $2000.
    const std::pair<std::string, std::string> cases[] = {
        {"0x0000", "88"}, {"0x1FFF", "89"}, {"0x2000", "44"}, {"0x2FFF", "45"},
        {"0x3F00", "55"}, {"0x3F1F", "56"}, {"0x3000", "00"}, {"0xFE00", "00"},  // no OAM here
    };
    for (const auto& [addr, hex] : cases) {
        ojson j = request(R"({"cmd":"read_ppu","addr":")" + addr + "\"}");
        EXPECT_EQ(keys_of(j), kReadKeys) << addr;
        EXPECT_EQ(j["addr"], addr);
        EXPECT_EQ(j["hex"], hex) << addr;
    }
    // One read may cross from one memory into the next: 32 bytes from $1FF0 end at $200F, so 16
    // come from CHR RAM, the last being 89, and 16 from the nametables, the first being 44.
    ojson j = request(R"({"cmd":"read_ppu","addr":"0x1FF0","len":32})");
    EXPECT_EQ(j["len"], 32);
    EXPECT_EQ(j["hex"].get<std::string>(), hex_of(g_chr_ram + 0x1FF0, 16) + hex_of(g_ppu_nt, 16));
    expect_error(request(R"({"cmd":"read_ppu","id":2})"), 2, "missing addr");
}

// Unlike read_ram, which cuts a request at 256 bytes, dump_ram answers a longer one with several
// replies, each a complete JSON line repeating the id.
TEST_F(DebugInspectTest, DumpRamSendsOneLinePerChunk) {
    for (int i = 0; i < 2048; ++i) g_ram[i] = static_cast<uint8_t>(i * 7 + 3);
    // The second argument is the number of reply lines to expect: 600 bytes make 256 + 256 + 88,
    // so three.
    auto lines = request_lines(R"({"cmd":"dump_ram","id":4,"addr":"0","len":600})", 3);
    // Stops the test on a wrong count, because the loop below indexes lines[0] to lines[2].
    ASSERT_EQ(lines.size(), 3u);
    const int offsets[] = {0, 256, 512}, lens[] = {256, 256, 88};
    const char* addrs[] = {"0x0000", "0x0100", "0x0200"};
    for (int k = 0; k < 3; ++k) {
        ojson j = parse(lines[k]);
        EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "addr", "offset", "len", "hex"}));
        EXPECT_EQ(j["id"], 4);
        EXPECT_EQ(j["addr"], addrs[k]);
        // The offset counts from the start of the dump, while addr is the absolute address of the
        // chunk. They agree numerically here because the dump starts at 0.
        EXPECT_EQ(j["offset"], offsets[k]);
        EXPECT_EQ(j["len"], lens[k]);
        EXPECT_EQ(j["hex"], hex_of(g_ram + offsets[k], static_cast<size_t>(lens[k])));
    }
    // Default 256 bytes; at most 8,192 (32 lines); through the RAM mirrors.
    lines = request_lines(R"({"cmd":"dump_ram","addr":"0x0800"})", 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(parse(lines[0])["hex"], hex_of(g_ram, 256));
    // 9000 is cut to 8192, and 8192 / 256 gives the 32 lines.
    lines = request_lines(R"({"cmd":"dump_ram","addr":"0","len":9000})", 32);
    ASSERT_EQ(lines.size(), 32u);
    ojson last = parse(lines[31]);
    EXPECT_EQ(last["addr"], "0x1F00");
    EXPECT_EQ(last["offset"], 7936);
    // Chunk 31 starts at 31 * 256 = 7936 = $1F00. In the 2 KB RAM that folds to offset $700, so
    // the last line repeats the final 256 bytes of g_ram.
    EXPECT_EQ(last["hex"], hex_of(g_ram + 0x700, 256));
    expect_error(request(R"({"cmd":"dump_ram","id":1})"), 1, "missing addr");
}

TEST_F(DebugInspectTest, MapperStateReportsBankAndMmc3Registers) {
    // The two bank numbers come back below as mmc3_regs 6 and 7. The mapping has to precede
    // mapper_get_state, whose snapshot supplies the expected values for the other fields.
    machine_.map_prg(5, 9);
    MapperState m{};
    mapper_get_state(&m);
    // The game answers this name itself; the built-in handler is called directly.
    ojson j = call(cmd_mapper_state, 2, R"({"cmd":"mapper_state","id":2})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "bank", "type", "mirror", "mmc3_bank_sel", "mmc3_regs", "mmc3_irq_latch",
                                "mmc3_irq_counter", "mmc3_irq_reload", "mmc3_irq_enabled"}));
    EXPECT_EQ(j["bank"], g_current_bank);
    EXPECT_EQ(j["type"], 4);
    EXPECT_EQ(j["mirror"], m.mirroring);
    EXPECT_EQ(j["mmc3_bank_sel"], m.mmc3_bank_select);
    ASSERT_EQ(j["mmc3_regs"].size(), 8u);
    EXPECT_EQ(j["mmc3_regs"][6], 5);
    EXPECT_EQ(j["mmc3_regs"][7], 9);
    EXPECT_EQ(j["mmc3_irq_enabled"], m.mmc3_irq_enable);
}

// Register bytes are reported as hex strings, while scroll positions, counters and flags are plain
// numbers. Keys without a value check below are covered by the key list alone.
TEST_F(DebugInspectTest, PpuStateReportsRegistersAndRendererValues) {
    g_ppuctrl = 0xA8;
    g_ppumask = 0x1E;
    g_ppustatus = 0x80;
    g_ppuscroll_x = 12;
    g_ppuscroll_y = 200;
    g_spr0_split_active = 1;
    g_spr0_reads_ctr_legacy = 17;
    g_render_irq_fired = 1;
    // A negative scanline must survive as -1; an unsigned conversion in the handler would turn it
    // into a large positive number.
    g_render_irq_scanline = -1;
    g_render_post_irq_chr_base = 0x1000;
    g_render_post_irq_phys_nt = 3;
    ojson j = request(R"({"cmd":"ppu_state","id":1})");
    EXPECT_EQ(keys_of(j),
              (Keys{"id", "ok", "ppuctrl", "ppumask", "ppustatus", "scroll_x", "scroll_y", "spr0_split", "spr0_reads",
                    "chr_is_rom", "render_irq_fired", "render_irq_scanline", "render_irq_ctrl_before",
                    "render_irq_ctrl_after", "render_irq_scrollx", "render_irq_scrolly", "post_irq_ppuctrl_row",
                    "post_irq_chr_base", "post_irq_use_hud", "post_irq_split_y", "post_irq_origin_y",
                    "post_irq_nt_row"}));
    EXPECT_EQ(j["ppuctrl"], "0xA8");
    EXPECT_EQ(j["ppumask"], "0x1E");
    EXPECT_EQ(j["ppustatus"], "0x80");
    EXPECT_EQ(j["scroll_y"], 200);
    EXPECT_EQ(j["spr0_reads"], 17);
    EXPECT_EQ(j["chr_is_rom"], g_chr_is_rom);
    EXPECT_EQ(j["render_irq_scanline"], -1);
    // This test does not set the value behind this key or behind post_irq_ppuctrl_row, so just the
    // two-digit hex form is checked.
    EXPECT_TRUE(is_0x_hex(j["render_irq_ctrl_before"], 2));
    EXPECT_TRUE(is_0x_hex(j["post_irq_ppuctrl_row"], 2));
    EXPECT_EQ(j["post_irq_chr_base"], "0x1000");
    EXPECT_EQ(j["post_irq_nt_row"], 3);
}

TEST_F(DebugInspectTest, WatchdogStatusIsEmptyAndEscapesItsDump) {
    ojson j = request(R"({"cmd":"watchdog_status","id":9})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "triggered", "frame", "stack_dump"}));
    // With nothing reported, stack_dump is still present as an empty string, so a client can read
    // the same three fields in either state.
    EXPECT_EQ(j, ojson::parse(R"({"id":9,"ok":true,"triggered":0,"frame":0,"stack_dump":""})"));

    g_watchdog_triggered = 1;
    g_watchdog_frame = 77;
    // Holds a quote, a newline and a backslash. Sent raw, the quote would end the JSON string
    // early and the newline would split a reply that must stay on one line.
    g_watchdog_stack_dump = "a \"b\"\nc\\";
    j = request("watchdog_status");
    // The report lives in globals that outlast this test, so it is cleared as soon as the reply
    // has been received, before the values are checked.
    g_watchdog_triggered = 0;
    g_watchdog_frame = 0;
    g_watchdog_stack_dump = nullptr;
    EXPECT_EQ(j["triggered"], 1);
    EXPECT_EQ(j["frame"], 77);
    EXPECT_EQ(j["stack_dump"], "a \"b\"\nc\\");
}

TEST_F(DebugInspectTest, CallStackListsNamesFromTheTop) {
    ojson j = request(R"({"cmd":"call_stack","id":4})");
    EXPECT_EQ(j, ojson::parse(R"({"id":4,"ok":true,"depth":0,"stack":[]})"));

    trelk_stack_push("func_C000");
    trelk_stack_push("func_8000_b3");
    trelk_stack_push("func_\"odd\"");
    j = request("call_stack");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "depth", "stack"}));
    EXPECT_EQ(j["depth"], 3);
    // The reverse of the push order: the latest name comes first. The quotes inside the odd name
    // must arrive escaped and parse back unchanged.
    EXPECT_EQ(j["stack"], ojson::parse(R"(["func_\"odd\"","func_8000_b3","func_C000"])"));
    for (int i = 0; i < 3; ++i) trelk_stack_pop();

    // Deeper than 16 levels only the first 16 names are kept; an empty entry is "(null)".
    static char names[20][16];
    // Every entry needs a buffer of its own, as the shadow stack holds pointers: one reused buffer
    // would make the kept entries read as the last name written. The twenty pushes go four past
    // the 16 names that are kept.
    for (int i = 0; i < 20; ++i) {
        std::snprintf(names[i], sizeof names[i], "r%d", i);
        trelk_stack_push(names[i]);
    }
    // Slot 0 is the bottom of the stack, where r0 was pushed. Listed from the top, it becomes the
    // last of the 16 entries, index 15.
    g_trelk_stack[0] = nullptr;
    j = request("call_stack");
    // One pop for each push, including the four whose names were not kept, so that the next test
    // starts with a balanced stack.
    for (int i = 0; i < 20; ++i) trelk_stack_pop();
    EXPECT_EQ(j["depth"], 16);
    ASSERT_EQ(j["stack"].size(), 16u);
    // r16 to r19 were pushed later but not kept, so the list starts with r15 and entry k is r(15 -
    // k), down to r1 at index 14.
    EXPECT_EQ(j["stack"][0], "r15");
    EXPECT_EQ(j["stack"][14], "r1");
    EXPECT_EQ(j["stack"][15], "(null)");
}

// Builds a ring entry in which address, class and caller vary and the remaining fields are fixed.
// The fixed bytes are chosen to be told apart in the reply: target bytes run from A0 to A7, stack
// bytes from 00 to 0F.
MissRecord miss(uint16_t addr, uint8_t cls, const char* caller) {
    MissRecord m{};
    m.address = addr;
    m.bank = 3;
    m.frame = 1234;
    m.a = 0x01;
    m.x = 0x02;
    m.y = 0x03;
    m.p = 0x24;
    m.s = 0xF0;
    m.call_site = 0xC123;
    for (int i = 0; i < 8; ++i) m.target_bytes[i] = static_cast<uint8_t>(0xA0 + i);
    m.target_class = cls;
    std::snprintf(m.caller, sizeof m.caller, "%s", caller);
    std::snprintf(m.caller2, sizeof m.caller2, "(none)");
    for (int i = 0; i < 16; ++i) m.stack[i] = static_cast<uint8_t>(i);
    return m;
}

TEST_F(DebugInspectTest, DispatchMissInfoReportsCountersAndTheRingOldestFirst) {
    // The miss counters and the ring are globals, so anything recorded earlier has to be cleared
    // before the empty reply can be checked.
    runtime_reset_miss_state();
    ojson j = request(R"({"cmd":"dispatch_miss_info","id":6})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "total_misses", "last_addr", "last_bank", "last_frame", "last_caller",
                                "last_stack2", "last_sp", "stack_bytes", "unique_misses", "ring"}));
    EXPECT_EQ(j["total_misses"], 0);
    EXPECT_EQ(j["unique_misses"], ojson::array());
    EXPECT_EQ(j["ring"], ojson::array());

    // A full ring whose next write goes to slot 5: slot 5 is the oldest entry.
    for (int i = 0; i < 16; ++i)
        g_miss_ring[i] = miss(static_cast<uint16_t>(0x8000 + i), static_cast<uint8_t>(i % 3), "func_A");
    // Replaces slot 6 with a caller name that needs escaping. Its address and class stay what the
    // loop gave it, since 6 % 3 is 0.
    g_miss_ring[6] = miss(0x8006, 0, "quote\"d");
    g_miss_ring_head = 5;
    g_miss_ring_count = 16;
    // Deliberately more than the 16 entries in the ring: the total is a counter of its own and
    // must not be derived from the ring's size.
    g_miss_count_any = 40;
    g_miss_last_addr = 0x9ABC;
    g_miss_last_bank = 2;
    g_miss_last_frame = 77;
    g_miss_last_sp = 0xE0;
    std::snprintf(g_miss_last_caller, sizeof g_miss_last_caller, "func_E000");
    std::snprintf(g_miss_last_stack2, sizeof g_miss_last_stack2, "(none)");
    for (int i = 0; i < 16; ++i) g_miss_last_stack_bytes[i] = static_cast<uint8_t>(0xF0 + i);
    g_miss_unique_addrs[0] = 0x8001;
    g_miss_unique_addrs[1] = 0xBFFF;
    g_miss_unique_count = 2;

    j = request("dispatch_miss_info");
    EXPECT_EQ(j["total_misses"], 40);
    // Addresses and register bytes in this reply use the "$" prefix, unlike the "0x" strings of
    // the memory and PPU commands.
    EXPECT_EQ(j["last_addr"], "$9ABC");
    EXPECT_EQ(j["last_bank"], 2);
    EXPECT_EQ(j["last_frame"], 77);
    EXPECT_EQ(j["last_caller"], "func_E000");
    EXPECT_EQ(j["last_stack2"], "(none)");
    EXPECT_EQ(j["last_sp"], "$E0");
    EXPECT_EQ(j["stack_bytes"], "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF");
    EXPECT_EQ(j["unique_misses"], ojson::parse(R"(["$8001","$BFFF"])"));
    ASSERT_EQ(j["ring"].size(), 16u);
    const ojson& first = j["ring"][0];
    EXPECT_EQ(keys_of(first), (Keys{"addr", "bank", "frame", "target", "target_bytes", "A", "X", "Y", "P", "S",
                                    "call_site", "caller", "caller2", "stack_bytes"}));
    // The listing starts at the head and wraps, giving slots 5 to 15 and then 0 to 4. Slot 5 has
    // class 5 % 3 = 2, reported as CODE; the final entry is slot 4, address $8004.
    EXPECT_EQ(first["addr"], "$8005");
    EXPECT_EQ(first["target"], "CODE");  // class 2
    EXPECT_EQ(first["target_bytes"], "A0 A1 A2 A3 A4 A5 A6 A7");
    EXPECT_EQ(first["A"], "$01");
    EXPECT_EQ(first["P"], "$24");
    EXPECT_EQ(first["call_site"], "$C123");
    EXPECT_EQ(first["stack_bytes"], "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    EXPECT_EQ(j["ring"][1]["addr"], "$8006");
    EXPECT_EQ(j["ring"][1]["target"], "ZERO_FILLED");
    EXPECT_EQ(j["ring"][1]["caller"], "quote\"d");
    EXPECT_EQ(j["ring"][2]["target"], "RTS_STUB");  // $8007: class 1
    EXPECT_EQ(j["ring"][15]["addr"], "$8004");
    // Discards the hand-built ring and counters so that later tests do not see them.
    runtime_reset_miss_state();
}

TEST_F(DebugInspectTest, ScrollTraceListsWritesOldestFirst) {
    // Empties the trace as well as the registers; the count of exactly 3 below depends on it.
    ppu_regs_reset();
    g_frame_count = 10;
    // Writes to $2005 alternate between X and Y. Reading $2002 resets that toggle, so the next
    // write is taken as X.
    ppu_read_reg(0x2002);  // latch to the first write
    ppu_write_reg(0x2005, 0x21);
    ppu_write_reg(0x2005, 0x42);
    g_frame_count = 11;
    ppu_write_reg(0x2005, 0x0B);
    // The game answers this name itself; the built-in handler is called directly.
    ojson j = call(cmd_scroll_trace, 2, R"({"cmd":"scroll_trace","id":2})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "count", "t", "fine_x", "scroll_2005_complete", "entries"}));
    EXPECT_EQ(j["count"], 3);
    EXPECT_TRUE(is_0x_hex(j["t"], 4));
    EXPECT_EQ(j["t"], "0x" + [] {
        char b[8];
        std::snprintf(b, sizeof b, "%04X", runtime_get_ppu_t());
        return std::string(b);
    }());
    // Fine X is the low three bits of the latest X write: 0x0B & 7 = 3. The first X write, 0x21,
    // would have given 1.
    EXPECT_EQ(j["fine_x"], 3);
    EXPECT_EQ(j["scroll_2005_complete"], runtime_scroll_from_t_valid());
    // The frame is recorded with each write, so changing g_frame_count between writes shows up as
    // 10, 10, 11. Values are decimal: 0x21 is 33 and 0x42 is 66.
    EXPECT_EQ(j["entries"], ojson::parse(R"([{"f":10,"v":33,"w":"X"},{"f":10,"v":66,"w":"Y"},{"f":11,"v":11,"w":"X"}])"));

    // After 70 writes the ring holds the last 64, starting with the seventh write.
    ppu_regs_reset();
    // Each write carries its own index as the value. The 64 survivors of 70 therefore begin at 70
    // - 64 = 6 and end at 69.
    for (int i = 0; i < 70; ++i) ppu_write_reg(0x2005, static_cast<uint8_t>(i));
    j = call(cmd_scroll_trace, 0, "scroll_trace");
    EXPECT_EQ(j["count"], 64);
    ASSERT_EQ(j["entries"].size(), 64u);
    EXPECT_EQ(j["entries"][0]["v"], 6);
    EXPECT_EQ(j["entries"][63]["v"], 69);
    ppu_regs_reset();
}

TEST_F(DebugInspectTest, ReadNametableTakesOnlyTheFourBases) {
    // The high digit holds the table number and the low digit a value from 0 to 12, so data read
    // from the wrong table cannot match.
    for (int i = 0; i < 4096; ++i) g_ppu_nt[i] = static_cast<uint8_t>(i / 1024 * 16 + i % 13);
    // Without an address the first table is used. "2400" shows that a bare string is read as hex,
    // the same as with the prefix.
    const std::pair<std::string, int> bases[] = {{"", 0}, {R"(,"addr":"0x2000")", 0}, {R"(,"addr":"2400")", 1},
                                                 {R"(,"addr":"0x2800")", 2}, {R"(,"addr":"0x2C00")", 3}};
    for (const auto& [arg, table] : bases) {
        ojson j = request(R"({"cmd":"read_nametable","id":1)" + arg + "}");
        EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "addr", "width", "height", "tiles", "attributes"})) << arg;
        char want_addr[8];
        std::snprintf(want_addr, sizeof want_addr, "0x%04X", 0x2000 + table * 0x400);
        EXPECT_EQ(j["addr"], want_addr);
        EXPECT_EQ(j["width"], 32);
        EXPECT_EQ(j["height"], 30);
        // A 1024-byte table splits into 32 * 30 = 960 tile bytes followed by 64 attribute bytes.
        EXPECT_EQ(j["tiles"], hex_of(g_ppu_nt + table * 1024, 960)) << arg;
        EXPECT_EQ(j["attributes"], hex_of(g_ppu_nt + table * 1024 + 960, 64)) << arg;
    }
    // An address is not rounded down to its table: $2100 lies inside the first one and is still
    // refused, as is $3000 just past the last.
    for (const char* bad : {"0x2100", "0x3000", "0x0000"})
        expect_error(request(std::string(R"({"cmd":"read_nametable","id":3,"addr":")") + bad + "\"}"), 3,
                     "addr must be 0x2000/0x2400/0x2800/0x2C00");
}

TEST_F(DebugInspectTest, ReadOamDecodesEverySprite) {
    for (int i = 0; i < 64; ++i) {
        // The largest value is 63 * 4 = 252, so it fits a byte. Sprite 5 gets Y 20 and X 255 - 5 =
        // 250, the numbers expected further down.
        g_ppu_oam[4 * i] = static_cast<uint8_t>(i * 4);  // Y
        g_ppu_oam[4 * i + 1] = static_cast<uint8_t>(i);
        g_ppu_oam[4 * i + 2] = 0;
        g_ppu_oam[4 * i + 3] = static_cast<uint8_t>(255 - i);
    }
    g_ppu_oam[4 * 1] = 238;
    g_ppu_oam[4 * 2] = 239;
    g_ppu_oam[4 * 3] = 0xFF;
    g_ppu_oam[4 * 5 + 2] = 0xE6;  // flip v, flip h, priority, palette 2
    // Bit 5 of PPUCTRL selects 8x16 sprites; clearing it at the end of the test brings the
    // reported size back to 8.
    g_ppuctrl = 0x20;
    ojson j = request(R"({"cmd":"read_oam","id":7})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "sprite_size", "sprites"}));
    EXPECT_EQ(j["sprite_size"], 16);
    ASSERT_EQ(j["sprites"].size(), 64u);
    const ojson& s5 = j["sprites"][5];
    EXPECT_EQ(keys_of(s5), (Keys{"i", "x", "y", "tile", "attr", "palette", "priority", "flip_h", "flip_v", "visible", "x16"}));
    // 0xE6 is 1110 0110 in binary: bits 7, 6 and 5 give flip_v, flip_h and priority, and the low
    // two bits give palette 2. The y field is the stored byte, without the one-line drawing delay.
    EXPECT_EQ(s5, ojson::parse(R"({"i":5,"x":250,"y":20,"tile":"0x05","attr":"0xE6","palette":2,"priority":1,)"
                               R"("flip_h":1,"flip_v":1,"visible":1,"x16":250})"));
    EXPECT_EQ(j["sprites"][1]["visible"], 1);  // Y 238
    EXPECT_EQ(j["sprites"][2]["visible"], 0);  // Y 239
    EXPECT_EQ(j["sprites"][3]["visible"], 0);
    EXPECT_EQ(j["sprites"][63]["i"], 63);
    g_ppuctrl = 0;
    EXPECT_EQ(request("read_oam")["sprite_size"], 8);
}

TEST_F(DebugInspectTest, ReadPaletteGroupsTheBytes) {
    // Each byte is its index plus 0x20, so a value names its position: sprite palettes start at
    // index 16, hence 0x30, and the groups hold four bytes each.
    for (int i = 0; i < 32; ++i) g_ppu_pal[i] = static_cast<uint8_t>(i + 0x20);
    ojson j = request(R"({"cmd":"read_palette","id":2})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "universal", "bg", "spr", "hex"}));
    EXPECT_EQ(j["universal"], "0x20");
    EXPECT_EQ(j["bg"][0], ojson::parse(R"(["0x20","0x21","0x22","0x23"])"));
    EXPECT_EQ(j["bg"][3], ojson::parse(R"(["0x2C","0x2D","0x2E","0x2F"])"));
    EXPECT_EQ(j["spr"][0], ojson::parse(R"(["0x30","0x31","0x32","0x33"])"));
    EXPECT_EQ(j["spr"][3], ojson::parse(R"(["0x3C","0x3D","0x3E","0x3F"])"));
    EXPECT_EQ(j["hex"], hex_of(g_ppu_pal, 32));
}

TEST_F(DebugInspectTest, ReadChrRangeAndDecode) {
    for (int i = 0; i < 8192; ++i) g_chr_ram[i] = static_cast<uint8_t>(i * 5 + 1);
    struct Case {
        std::string args;
        bool ok;
        int len;
    };
    // The length is clamped to 1..8192 before the range check. That is why 9000 bytes from 0
    // succeed as 8192, while 9000 from 1 fail: 1 + 8192 passes the end. From $1FF0 there is room
    // for exactly 16 bytes, so 17 are refused, not shortened.
    const Case cases[] = {
        {"", true, 16},
        {R"(,"addr":"1FF0","len":16)", true, 16},
        {R"(,"addr":"1FF0","len":17)", false, 0},
        {R"(,"addr":"0","len":9000)", true, 8192},  // clamped
        {R"(,"addr":"1","len":9000)", false, 0},
        {R"(,"addr":"0x10","len":0)", true, 1},
        {R"(,"addr":"-1","len":1)", false, 0},
    };
    for (const Case& c : cases) {
        ojson j = request(R"({"cmd":"read_chr","id":4)" + c.args + "}");
        if (!c.ok) {
            expect_error(j, 4, "addr+len exceeds CHR range ($0000-$1FFF)");
            continue;
        }
        EXPECT_EQ(keys_of(j), kReadKeys) << c.args;
        EXPECT_EQ(j["len"], c.len) << c.args;
        // The start is parsed from the echoed address, skipping its "0x", so the bytes are
        // compared with the place the reply itself names, including when no address was sent.
        long long start = std::strtoll(j["addr"].get<std::string>().c_str() + 2, nullptr, 16);
        EXPECT_EQ(j["hex"], hex_of(g_chr_ram + start, static_cast<size_t>(c.len))) << c.args;
    }

    // A tile with planes chosen so that each row shows all four pixel values.
    const uint8_t tile[16] = {0xF0, 0x0F, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x80,
                              0xCC, 0x0F, 0x55, 0x00, 0x00, 0x00, 0x00, 0x01};
    // Bytes 0 to 7 are the low bit plane and 8 to 15 the high one, leftmost pixel in bit 7. Row 0
    // combines 0xF0 and 0xCC: low 11110000 plus twice high 11001100 gives 33112200.
    std::memcpy(g_chr_ram + 0x40, tile, 16);
    ojson j = request(R"({"cmd":"read_chr","addr":"0x40","len":20,"decode":1})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "addr", "len", "hex", "tiles"}));
    EXPECT_EQ(j["len"], 20);
    // The four bytes beyond the first tile appear in hex but are not decoded.
    ASSERT_EQ(j["tiles"].size(), 1u);  // 20 / 16 whole tiles
    const std::string want = std::string("33112200") + "00003333" + "12121212" + "00000000" + "00000000" +
                             "00000000" + "00000000" + "10000002";
    EXPECT_EQ(j["tiles"][0], want);
    EXPECT_FALSE(request(R"({"cmd":"read_chr","decode":0})").contains("tiles"));

    // The largest decode reply is still one complete line.
    j = request(R"({"cmd":"read_chr","addr":"0","len":8192,"decode":1})");
    // 8192 / 16 = 512 tiles of 64 digits each, on top of 16384 hex digits, all in a single line.
    ASSERT_EQ(j["tiles"].size(), 512u);
    EXPECT_EQ(j["hex"].get<std::string>().size(), 16384u);
    EXPECT_EQ(j["tiles"][511].get<std::string>().size(), 64u);
}

TEST_F(DebugInspectTest, ScrollInfoDecodesOrigins) {
    g_ppuctrl = 0x03;
    g_ppuscroll_x = 10;
    g_ppuscroll_y = 20;
    g_ppuctrl_hud = 0x01;
    g_ppuscroll_x_hud = 5;
    g_ppuscroll_y_hud = 7;
    g_spr0_split_active = 0;
    MapperState m{};
    mapper_get_state(&m);
    ojson j = request(R"({"cmd":"scroll_info","id":3})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "origin_x", "origin_y", "scroll_x", "scroll_y", "nt_select", "split_active",
                                "hud_origin_x", "hud_origin_y", "hud_scroll_x", "hud_scroll_y", "mirror_mode"}));
    // The low two bits of PPUCTRL choose the nametable: bit 0 adds 256 to X and bit 1 adds 240 to
    // Y. With 3 that makes 256 + 10 = 266 and 240 + 20 = 260.
    EXPECT_EQ(j["origin_x"], 266);
    EXPECT_EQ(j["origin_y"], 260);
    EXPECT_EQ(j["nt_select"], 3);
    EXPECT_EQ(j["hud_origin_x"], 0);  // no split: no HUD origin
    EXPECT_EQ(j["hud_origin_y"], 0);
    EXPECT_EQ(j["hud_scroll_x"], 5);
    EXPECT_EQ(j["hud_scroll_y"], 7);
    EXPECT_EQ(j["mirror_mode"], m.mirroring);
    g_spr0_split_active = 1;
    j = request("scroll_info");
    EXPECT_EQ(j["split_active"], 1);
    // With the split active the HUD origin uses its own control byte: 0x01 sets bit 0 alone, so X
    // is 256 + 5 = 261 and Y stays 7.
    EXPECT_EQ(j["hud_origin_x"], 261);
    EXPECT_EQ(j["hud_origin_y"], 7);
    g_spr0_split_active = 0;
}

TEST_F(DebugInspectTest, DumpNametablesSendsAllFourTables) {
    // Mixing in the page number makes each 256-byte page differ from the others, so swapped or
    // repeated tables would show in the comparison.
    for (int i = 0; i < 4096; ++i) g_ppu_nt[i] = static_cast<uint8_t>(i ^ (i >> 8));
    MapperState m{};
    mapper_get_state(&m);
    ojson j = request(R"({"cmd":"dump_nametables","id":12})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "mirror_mode", "hex"}));
    EXPECT_EQ(j["id"], 12);
    EXPECT_EQ(j["mirror_mode"], m.mirroring);
    // The 4096 bytes arrive as 8192 digits in one reply, not in chunks as dump_ram sends them.
    EXPECT_EQ(j["hex"], hex_of(g_ppu_nt, 4096));
}

}  // namespace
