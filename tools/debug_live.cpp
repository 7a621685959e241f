// Debug-server commands that read the live machine state between two frames: registers,
// memory, PPU state, the mapper, the shadow call stack, the dispatch-miss record and the
// scroll trace. None of them changes anything.
//
// Address arguments are hexadecimal (optional 0x), lengths decimal. Out-of-range addresses
// read as 0, except in `read_chr` and `read_nametable`, which refuse them. Replies too long
// for the 16 KB format buffer are built in heap buffers sized for them, so every reply is
// one complete JSON line.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/cpu.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tools/debug_server.h"

namespace {

// A reply built piece by piece in a heap buffer of fixed capacity.
class ReplyBuf {
public:
    // The allocation may fail, so callers test ok() before building. Between calls the text stays
    // NUL-terminated at len_, and len_ stays below cap_.
    explicit ReplyBuf(size_t capacity)
        : buf_(static_cast<char*>(std::malloc(capacity))), cap_(capacity) {
        if (buf_) buf_[0] = '\0';
    }
    ~ReplyBuf() { std::free(buf_); }
    // Copying is disabled because two objects holding the same buf_ would both free it.
    ReplyBuf(const ReplyBuf&) = delete;
    ReplyBuf& operator=(const ReplyBuf&) = delete;

    bool ok() const { return buf_ != nullptr; }
    size_t size() const { return len_; }
    const char* c_str() const { return buf_ ? buf_ : ""; }

    // Appends formatted text; when it does not fit, nothing is appended and false returned.
    bool add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (!buf_) return false;
        va_list ap;
        va_start(ap, fmt);
        // vsnprintf returns the length the text needs without its terminator, so a result equal to
        // the remaining space already means truncation. With 3 bytes left, two characters fit and
        // three do not.
        const int n = std::vsnprintf(buf_ + len_, cap_ - len_, fmt, ap);
        va_end(ap);
        if (n < 0 || static_cast<size_t>(n) >= cap_ - len_) {
            // A truncated attempt has already written part of its text, so the terminator goes
            // back to the old end. The reply then reads as it did before the call.
            buf_[len_] = '\0';
            return false;
        }
        len_ += static_cast<size_t>(n);
        return true;
    }
    // Appends bytes as lowercase hex pairs.
    bool add_hex(const uint8_t* bytes, size_t n) {
        // Checked for the whole run before anything is written, so a refused call leaves no
        // half-written hex. The >= keeps one byte free for the terminator.
        if (!buf_ || len_ + 2 * n >= cap_) return false;
        static const char kDigits[] = "0123456789abcdef";
        for (size_t i = 0; i < n; ++i) {
            buf_[len_++] = kDigits[bytes[i] >> 4];
            buf_[len_++] = kDigits[bytes[i] & 15];
        }
        buf_[len_] = '\0';
        return true;
    }
    void send() const {
        if (buf_) debug_server_send_line(buf_);
    }

private:
    char* buf_;
    size_t cap_;
    size_t len_ = 0;
};

// Sizes the stack arrays in send_space_read as well as limiting the request, so the clamp there
// and the arrays must keep using the same constant.
constexpr int kMaxReadLen = 256;

// Lowercase hex pairs of n bytes into out (2n + 1 characters).
void to_hex(const uint8_t* bytes, int n, char* out) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < n; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    out[2 * n] = '\0';
}

// Uppercase hex pairs separated by single blanks ("0A FF 00").
void to_spaced_hex(const uint8_t* bytes, int n, char* out) {
    // Fills exactly 3n characters for n > 0: n pairs, n - 1 blanks and the terminator. Callers
    // size their arrays as 8 * 3 and 16 * 3 on that basis.
    static const char kDigits[] = "0123456789ABCDEF";
    int o = 0;
    for (int i = 0; i < n; ++i) {
        if (i) out[o++] = ' ';
        out[o++] = kDigits[bytes[i] >> 4];
        out[o++] = kDigits[bytes[i] & 15];
    }
    out[o] = '\0';
}

// A byte of the debug address space: RAM and its mirrors, the four physical nametables,
// the palette, SRAM and OAM; anything else reads 0.
uint8_t debug_space_byte(uint32_t a) {
    // The mask folds the 2 KB of RAM over the whole range, so 0x0800 reads g_ram[0] and 0x1FFF
    // reads g_ram[0x7FF].
    if (a < 0x2000) return g_ram[a & 0x7FF];
    if (a < 0x3000) return g_ppu_nt[a - 0x2000];
    // Only the 32 palette bytes themselves are mapped. Their hardware mirrors from 0x3F20 upward
    // fall through to 0, as does 0x3000-0x3EFF.
    if (a >= 0x3F00 && a < 0x3F20) return g_ppu_pal[a - 0x3F00];
    if (a >= 0x6000 && a < 0x8000) return g_sram[a - 0x6000];
    // OAM has no CPU address on the console; this 256-byte window at 0xFE00 exists only in the
    // debug address space.
    if (a >= 0xFE00 && a < 0xFF00) return g_ppu_oam[a - 0xFE00];
    return 0;
}

// A byte of the PPU address space: pattern memory, the physical nametables, the palette.
uint8_t ppu_space_byte(uint32_t a) {
    if (a < 0x2000) return g_chr_ram[a];
    if (a < 0x3000) return g_ppu_nt[a - 0x2000];
    if (a >= 0x3F00 && a < 0x3F20) return g_ppu_pal[a - 0x3F00];
    return 0;
}

// "len" in decimal, its default when absent, clamped to lo..hi.
int get_len(const char* line, const char* key, int dflt, int lo, int hi) {
    // Preset because the result of json_get_dec is not checked: the default has to be in place
    // before the call.
    long long v = dflt;
    json_get_dec(line, key, &v);
    // Clamping happens in long long, before the narrowing, so a request for 5000000000 becomes hi
    // instead of wrapping to some unrelated int.
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<int>(v);
}

// Shared by read_ram and read_ppu: up to 256 bytes of an address space as one line.
void send_space_read(int id, const char* line, uint8_t (*byte_at)(uint32_t)) {
    long long addr = 0;
    if (!json_get_hex(line, "addr", &addr)) {
        send_error(id, "missing addr");
        return;
    }
    const int len = get_len(line, "len", 1, 1, kMaxReadLen);
    const uint32_t start = static_cast<uint32_t>(addr);
    uint8_t bytes[kMaxReadLen];
    // Each byte is looked up separately, so a read may cross from one region into the next. In the
    // debug space, 4 bytes from 0x1FFE are g_ram[0x7FE], g_ram[0x7FF], g_ppu_nt[0] and
    // g_ppu_nt[1].
    for (int i = 0; i < len; ++i) bytes[i] = byte_at(start + static_cast<uint32_t>(i));
    char hex[2 * kMaxReadLen + 1];
    to_hex(bytes, len, hex);
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"addr\":\"0x%04X\",\"len\":%d,\"hex\":\"%s\"}", id, start,
                          len, hex);
}

// Substitutes readable text for a null name before it reaches json_escape, so a missing function
// name still yields a valid JSON string.
const char* name_or(const char* s, const char* fallback) { return s ? s : fallback; }

}  // namespace

void cmd_frame(int id, const char*) {
    char func[256];
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"frame\":%llu,\"last_func\":\"%s\"}", id,
                          static_cast<unsigned long long>(g_frame_count),
                          json_escape(name_or(g_last_trelk_func, "(none)"), func, sizeof func));
}

// P and the single flags are printed from separate fields of g_cpu. Nothing here derives one from
// the other, so a client sees both exactly as stored.
void cmd_get_registers(int id, const char*) {
    const Cpu6502& c = g_cpu;
    debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"A\":\"0x%02X\",\"X\":\"0x%02X\",\"Y\":\"0x%02X\",\"S\":\"0x%02X\","
        "\"P\":\"0x%02X\",\"N\":%d,\"V\":%d,\"D\":%d,\"I\":%d,\"Z\":%d,\"C\":%d,\"bank\":%d,\"frame\":%llu}",
        id, c.A, c.X, c.Y, c.S, c.P, c.N, c.V, c.D, c.I, c.Z, c.C, g_current_bank,
        static_cast<unsigned long long>(g_frame_count));
}

// Here addresses below 0x2000 mean CPU RAM; in cmd_read_ppu the same addresses mean pattern
// memory. The byte function passed in is the only difference between the two commands.
void cmd_read_ram(int id, const char* line) { send_space_read(id, line, debug_space_byte); }

void cmd_read_ppu(int id, const char* line) { send_space_read(id, line, ppu_space_byte); }

void cmd_dump_ram(int id, const char* line) {
    long long addr = 0;
    if (!json_get_hex(line, "addr", &addr)) {
        send_error(id, "missing addr");
        return;
    }
    const int len = get_len(line, "len", 256, 1, 8192);
    const uint32_t start = static_cast<uint32_t>(addr);
    // Sends one reply per 256-byte chunk, all with the same id. A len of 600 gives chunks of 256,
    // 256 and 88 bytes at offsets 0, 256 and 512. There is no closing message, so the client must
    // count the bytes it receives against the clamped length.
    for (int offset = 0; offset < len; offset += 256) {
        const int n = len - offset < 256 ? len - offset : 256;
        const uint32_t chunk = start + static_cast<uint32_t>(offset);
        uint8_t bytes[256];
        for (int i = 0; i < n; ++i) bytes[i] = debug_space_byte(chunk + static_cast<uint32_t>(i));
        char hex[2 * 256 + 1];
        to_hex(bytes, n, hex);
        debug_server_send_fmt(
            "{\"id\":%d,\"ok\":true,\"addr\":\"0x%04X\",\"offset\":%d,\"len\":%d,\"hex\":\"%s\"}", id, chunk,
            offset, n, hex);
    }
}

void cmd_mapper_state(int id, const char*) {
    // Zeroed first, so a field that mapper_get_state does not set would print as 0 rather than as
    // stack garbage.
    MapperState m{};
    mapper_get_state(&m);
    debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"bank\":%d,\"type\":%d,\"mirror\":%d,\"mmc3_bank_sel\":%d,"
        "\"mmc3_regs\":[%d,%d,%d,%d,%d,%d,%d,%d],\"mmc3_irq_latch\":%d,\"mmc3_irq_counter\":%d,"
        "\"mmc3_irq_reload\":%d,\"mmc3_irq_enabled\":%d}",
        id, g_current_bank, static_cast<int>(m.type), static_cast<int>(m.mirroring), m.mmc3_bank_select,
        m.mmc3_regs[0], m.mmc3_regs[1], m.mmc3_regs[2], m.mmc3_regs[3], m.mmc3_regs[4], m.mmc3_regs[5],
        m.mmc3_regs[6], m.mmc3_regs[7], m.mmc3_irq_latch, m.mmc3_irq_counter,
        static_cast<int>(m.mmc3_irq_reload), static_cast<int>(m.mmc3_irq_enable));
}

// The format string and the argument list run in parallel, so a new field must go into both at the
// same position. Some keys differ from their globals: post_irq_nt_row carries
// g_render_post_irq_phys_nt, and spr0_reads carries g_spr0_reads_ctr_legacy.
void cmd_ppu_state(int id, const char*) {
    debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"ppuctrl\":\"0x%02X\",\"ppumask\":\"0x%02X\",\"ppustatus\":\"0x%02X\","
        "\"scroll_x\":%d,\"scroll_y\":%d,\"spr0_split\":%d,\"spr0_reads\":%d,\"chr_is_rom\":%d,"
        "\"render_irq_fired\":%d,\"render_irq_scanline\":%d,\"render_irq_ctrl_before\":\"0x%02X\","
        "\"render_irq_ctrl_after\":\"0x%02X\",\"render_irq_scrollx\":%d,\"render_irq_scrolly\":%d,"
        "\"post_irq_ppuctrl_row\":\"0x%02X\",\"post_irq_chr_base\":\"0x%04X\",\"post_irq_use_hud\":%d,"
        "\"post_irq_split_y\":%d,\"post_irq_origin_y\":%d,\"post_irq_nt_row\":%d}",
        id, g_ppuctrl, g_ppumask, g_ppustatus, g_ppuscroll_x, g_ppuscroll_y, g_spr0_split_active,
        g_spr0_reads_ctr_legacy, g_chr_is_rom, g_render_irq_fired, g_render_irq_scanline,
        g_render_irq_ppuctrl_before, g_render_irq_ppuctrl_after, g_render_irq_scrollx_after,
        g_render_irq_scrolly_after, g_render_post_irq_ppuctrl_row,
        static_cast<unsigned>(g_render_post_irq_chr_base), g_render_post_irq_use_hud,
        g_render_post_irq_split_y, g_render_post_irq_origin_y, g_render_post_irq_phys_nt);
}

void cmd_watchdog_status(int id, const char*) {
    ReplyBuf r(256 + (g_watchdog_stack_dump ? 6 * std::strlen(g_watchdog_stack_dump) : 0));
    if (!r.ok()) {
        send_error(id, "alloc failed");
        return;
    }
    r.add("{\"id\":%d,\"ok\":true,\"triggered\":%d,\"frame\":%u,\"stack_dump\":\"", id,
          static_cast<int>(g_watchdog_triggered), g_watchdog_frame);
    if (g_watchdog_stack_dump) {
        const size_t room = 6 * std::strlen(g_watchdog_stack_dump) + 1;
        char* esc = static_cast<char*>(std::malloc(room));
        // If this second allocation fails, the dump text is left out and the reply still closes as
        // valid JSON with an empty stack_dump.
        if (esc) {
            r.add("%s", json_escape(g_watchdog_stack_dump, esc, room));
            std::free(esc);
        }
    }
    r.add("\"}");
    r.send();
}

void cmd_call_stack(int id, const char*) {
    int depth = g_trelk_stack_top;
    // The stack top is brought into 0..kTrelkStackSize before it is used, since it both sizes the
    // buffer and indexes g_trelk_stack.
    if (depth < 0) depth = 0;
    if (depth > kTrelkStackSize) depth = kTrelkStackSize;
    // Allows 30 bytes per entry with a floor of 1792, which applies up to depth 59; at depth 60
    // the product, 1800, takes over.
    const size_t body = 30u * static_cast<size_t>(depth) > 1792 ? 30u * static_cast<size_t>(depth) : 1792;
    // Room for every name even when escaping lengthens it.
    ReplyBuf r(256 + body + static_cast<size_t>(depth) * 6 * 64);
    if (!r.ok()) {
        send_error(id, "OOM");
        return;
    }
    r.add("{\"id\":%d,\"ok\":true,\"depth\":%d,\"stack\":[", id, depth);
    // Runs from the top of the stack down, so the innermost function comes first in the array.
    for (int i = depth - 1; i >= 0; --i) {
        char name[6 * 64 + 1];
        // A failed add appends nothing, so stopping here cannot leave a half-written name in the
        // array. The depth field was written earlier and keeps the full count.
        if (!r.add("%s\"%s\"", i == depth - 1 ? "" : ",",
                   json_escape(name_or(g_trelk_stack[i], "(null)"), name, sizeof name)))
            break;
    }
    r.add("]}");
    r.send();
}

void cmd_dispatch_miss_info(int id, const char*) {
    constexpr size_t kRingText = 8192;
    // Once the ring text reaches this size no further record is started. Records go in oldest
    // first, so the newest would be the ones left out.
    constexpr size_t kRingStop = 7681;
    // Escaped names can be six times their length; size the ring text for the worst case.
    ReplyBuf ring(kRingText + 16 * 2 * 6 * 64);
    // Holds everything the ring buffer can hold plus 2048 bytes for the header fields, so the
    // finished ring text still fits when it is appended at the end.
    ReplyBuf r(2048 + kRingText + 16 * 2 * 6 * 64);
    if (!ring.ok() || !r.ok()) {
        send_error(id, "alloc failed");
        return;
    }
    // Indexed by target_class; a class of 2 or more reads as CODE.
    static const char* const kTargets[] = {"ZERO_FILLED", "RTS_STUB", "CODE"};
    ring.add("[");
    const int count = g_miss_ring_count < 0 ? 0 : (g_miss_ring_count > 16 ? 16 : g_miss_ring_count);
    // g_miss_ring_head is treated as the slot after the newest record. The extra + 16 is needed
    // because % keeps the sign in C++: head 3 with count 5 gives -2, then 14, and the loop reads
    // slots 14, 15, 0, 1, 2.
    const int oldest = ((g_miss_ring_head - count) % 16 + 16) % 16;
    for (int k = 0; k < count && ring.size() < kRingStop; ++k) {
        const MissRecord& m = g_miss_ring[(oldest + k) % 16];
        char target_bytes[8 * 3], stack[16 * 3], caller[6 * 64 + 1], caller2[6 * 64 + 1];
        char c1[65], c2[65];
        // The precision limits the read to 64 characters, which keeps the escaped form, at up to
        // six characters each, within the 6 * 64 + 1 bytes of caller and caller2.
        std::snprintf(c1, sizeof c1, "%.64s", m.caller);
        std::snprintf(c2, sizeof c2, "%.64s", m.caller2);
        to_spaced_hex(m.target_bytes, 8, target_bytes);
        to_spaced_hex(m.stack, 16, stack);
        ring.add("%s{\"addr\":\"$%04X\",\"bank\":%d,\"frame\":%llu,\"target\":\"%s\",\"target_bytes\":\"%s\","
                 "\"A\":\"$%02X\",\"X\":\"$%02X\",\"Y\":\"$%02X\",\"P\":\"$%02X\",\"S\":\"$%02X\","
                 "\"call_site\":\"$%04X\",\"caller\":\"%s\",\"caller2\":\"%s\",\"stack_bytes\":\"%s\"}",
                 k ? "," : "", m.address, static_cast<int>(m.bank), static_cast<unsigned long long>(m.frame),
                 kTargets[m.target_class < 2 ? m.target_class : 2], target_bytes, m.a, m.x, m.y, m.p, m.s,
                 m.call_site, json_escape(c1, caller, sizeof caller), json_escape(c2, caller2, sizeof caller2),
                 stack);
    }
    ring.add("]");

    // Each four-digit address takes at most 8 characters with its quotes and comma, so 12 of them,
    // the brackets and the terminator stay under the 111 bytes. Raising the limit of 12 below
    // means enlarging this array too.
    char unique[12 * 9 + 3] = "[";
    const int ucount = g_miss_unique_count < 0 ? 0 : (g_miss_unique_count > 12 ? 12 : g_miss_unique_count);
    for (int i = 0; i < ucount; ++i)
        std::snprintf(unique + std::strlen(unique), sizeof unique - std::strlen(unique), "%s\"$%04X\"",
                      i ? "," : "", g_miss_unique_addrs[i]);
    std::strcat(unique, "]");

    char last_stack[16 * 3], caller[6 * 64 + 1], caller2[6 * 64 + 1], c1[65], c2[65];
    to_spaced_hex(g_miss_last_stack_bytes, 16, last_stack);
    std::snprintf(c1, sizeof c1, "%.64s", g_miss_last_caller);
    std::snprintf(c2, sizeof c2, "%.64s", g_miss_last_stack2);
    // The last-miss fields come from their own globals, not from the newest ring record. The text
    // stops right after the "ring" key, so the array must be the next thing appended.
    r.add("{\"id\":%d,\"ok\":true,\"total_misses\":%u,\"last_addr\":\"$%04X\",\"last_bank\":%d,"
          "\"last_frame\":%llu,\"last_caller\":\"%s\",\"last_stack2\":\"%s\",\"last_sp\":\"$%02X\","
          "\"stack_bytes\":\"%s\",\"unique_misses\":%s,\"ring\":",
          id, g_miss_count_any, g_miss_last_addr, static_cast<int>(g_miss_last_bank),
          static_cast<unsigned long long>(g_miss_last_frame), json_escape(c1, caller, sizeof caller),
          json_escape(c2, caller2, sizeof caller2), g_miss_last_sp, last_stack, unique);
    r.add("%s}", ring.c_str());
    r.send();
}

void cmd_scroll_trace(int id, const char*) {
    int count = 0, head = 0;
    runtime_get_scroll_trace(&count, &head);
    const ScrollTraceEntry* trace = runtime_get_scroll_trace_buf();
    if (count < 0) count = 0;
    if (count > 64) count = 64;
    // Until 64 entries exist the trace starts at slot 0. Once full, head is taken as the oldest
    // slot: head 5 reads 5 to 63, then 0 to 4.
    const int first = count < 64 ? 0 : ((head % 64) + 64) % 64;
    char entries[4096];
    size_t len = 0;
    entries[len++] = '[';
    entries[len] = '\0';
    // With a null buffer the loop does not run, so the reply carries an empty array beside the
    // unchanged count.
    for (int k = 0; k < count && trace; ++k) {
        const ScrollTraceEntry& e = trace[(first + k) % 64];
        const int n = std::snprintf(entries + len, sizeof entries - len, "%s{\"f\":%llu,\"v\":%d,\"w\":\"%s\"}",
                                    k ? "," : "", static_cast<unsigned long long>(e.frame), e.value,
                                    e.latch ? "Y" : "X");
        // The extra - 1 reserves a byte for the closing bracket besides the terminator. At the
        // limit len is 4094, so ']' goes to index 4094 and the terminator to 4095, the last byte.
        if (n < 0 || static_cast<size_t>(n) >= sizeof entries - len - 1) {
            // Cuts off the partly written entry, so the array ends after the last complete one;
            // count still shows the number of recorded entries.
            entries[len] = '\0';
            break;
        }
        len += static_cast<size_t>(n);
    }
    entries[len++] = ']';
    entries[len] = '\0';
    debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"count\":%d,\"t\":\"0x%04X\",\"fine_x\":%d,\"scroll_2005_complete\":%d,"
        "\"entries\":%s}",
        id, count, runtime_get_ppu_t(), runtime_get_ppu_fine_x(), runtime_scroll_from_t_valid(), entries);
}

void cmd_read_nametable(int id, const char* line) {
    long long addr = 0x2000;
    json_get_hex(line, "addr", &addr);
    // Accepting only the four table starts also keeps the 1024 bytes read below inside g_ppu_nt.
    // The default set above applies when no addr is given.
    if (addr != 0x2000 && addr != 0x2400 && addr != 0x2800 && addr != 0x2C00) {
        send_error(id, "addr must be 0x2000/0x2400/0x2800/0x2C00");
        return;
    }
    // The offset goes straight into physical nametable memory: 0x2400 selects byte 0x400 whatever
    // the mirroring mode is, so two mirrored addresses can show different contents.
    const uint8_t* table = g_ppu_nt + (addr - 0x2000);
    ReplyBuf r(4096);
    if (!r.ok()) {
        send_error(id, "alloc failed");
        return;
    }
    r.add("{\"id\":%d,\"ok\":true,\"addr\":\"0x%04X\",\"width\":32,\"height\":30,\"tiles\":\"", id,
          static_cast<unsigned>(addr));
    // A nametable is 32 * 30 = 960 tile bytes followed by 64 attribute bytes. Together they make
    // 2048 hex digits, well within the 4096-byte buffer.
    r.add_hex(table, 960);
    r.add("\",\"attributes\":\"");
    r.add_hex(table + 960, 64);
    r.add("\"}");
    r.send();
}

void cmd_read_oam(int id, const char*) {
    // The gap of 768 bytes leaves room for the sprite being written when the limit is reached and
    // for the closing brackets.
    constexpr size_t kCap = 32768, kStop = 32000;
    ReplyBuf r(kCap);
    if (!r.ok()) {
        send_error(id, "alloc failed");
        return;
    }
    // Bit 5 of PPUCTRL selects 8x16 sprites for all of OAM, so the height is reported once and not
    // per sprite.
    r.add("{\"id\":%d,\"ok\":true,\"sprite_size\":%d,\"sprites\":[", id, (g_ppuctrl & 0x20) ? 16 : 8);
    for (int i = 0; i < 64 && r.size() < kStop; ++i) {
        const uint8_t* s = g_ppu_oam + 4 * i;
        const uint8_t y = s[0], tile = s[1], attr = s[2], x = s[3];
        // With the sidecar off, x16 simply repeats the OAM byte, so clients can read the field in
        // either mode.
        const int x16 = g_ws_oam_sidecar ? g_oam_x16[i] : x;
        // Attribute 0x41 gives palette 1, priority 0, flip_h 1 and flip_v 0. OAM stores a sprite's
        // Y one less than its first screen row, so 238 still shows on row 239, the last one, while
        // 239 starts below the picture. The visible flag looks at Y alone.
        r.add("%s{\"i\":%d,\"x\":%d,\"y\":%d,\"tile\":\"0x%02X\",\"attr\":\"0x%02X\",\"palette\":%d,"
              "\"priority\":%d,\"flip_h\":%d,\"flip_v\":%d,\"visible\":%d,\"x16\":%d}",
              i ? "," : "", i, x, y, tile, attr, attr & 3, attr >> 5 & 1, attr >> 6 & 1, attr >> 7 & 1,
              y < 239 ? 1 : 0, x16);
    }
    r.add("]}");
    r.send();
}

void cmd_read_palette(int id, const char*) {
    const uint8_t* p = g_ppu_pal;
    char hex[65];
    to_hex(p, 32, hex);
    char groups[2][4][80];
    for (int half = 0; half < 2; ++half)
        for (int g = 0; g < 4; ++g) {
            // Half 0 is background and half 1 sprites: half 1, group 2 starts at offset 24,
            // palette address 0x3F18. The first colour of each group is the stored byte, not the
            // universal colour the PPU shows for pixel value 0.
            const uint8_t* q = p + 16 * half + 4 * g;
            std::snprintf(groups[half][g], sizeof groups[half][g], "[\"0x%02X\",\"0x%02X\",\"0x%02X\",\"0x%02X\"]",
                          q[0], q[1], q[2], q[3]);
        }
    debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"universal\":\"0x%02X\",\"bg\":[%s,%s,%s,%s],\"spr\":[%s,%s,%s,%s],"
        "\"hex\":\"%s\"}",
        id, p[0], groups[0][0], groups[0][1], groups[0][2], groups[0][3], groups[1][0], groups[1][1],
        groups[1][2], groups[1][3], hex);
}

void cmd_read_chr(int id, const char* line) {
    long long addr = 0;
    json_get_hex(line, "addr", &addr);
    // Must come before the range test, which depends on the clamped length. With the default of 16
    // the highest accepted address is 8176 (0x1FF0).
    const int len = get_len(line, "len", 16, 1, 8192);
    // Compared without forming addr + len, which a huge client address would overflow.
    if (addr < 0 || addr > 8192 - len) {
        send_error(id, "addr+len exceeds CHR range ($0000-$1FFF)");
        return;
    }
    // "decode" counts as set when it reads as a nonzero number (or is the word true).
    bool decode = false;
    char dv[16];
    // strtol returns 0 for text without leading digits, so the word true needs its own comparison.
    // "1" turns decoding on; "0" and "yes" leave it off.
    if (json_get_str(line, "decode", dv, sizeof dv))
        decode = std::strtol(dv, nullptr, 10) != 0 || std::strcmp(dv, "true") == 0;
    const uint8_t* bytes = g_chr_ram + addr;
    // Only whole 16-byte tiles are decoded: a len of 40 yields 2 tiles, and the last 8 bytes
    // appear in the hex alone.
    const int tiles = decode ? len / 16 : 0;
    // Two hex digits per byte, and 67 characters per tile: 64 pixels, two quotes and a comma. The
    // 128 bytes cover the fixed text.
    ReplyBuf r(128 + 2 * static_cast<size_t>(len) + 67 * static_cast<size_t>(tiles));
    if (!r.ok()) {
        send_error(id, "alloc failed");
        return;
    }
    r.add("{\"id\":%d,\"ok\":true,\"addr\":\"0x%04X\",\"len\":%d,\"hex\":\"", id, static_cast<unsigned>(addr), len);
    r.add_hex(bytes, static_cast<size_t>(len));
    if (!decode) {
        r.add("\"}");
        r.send();
        return;
    }
    r.add("\",\"tiles\":[");
    for (int t = 0; t < tiles; ++t) {
        const uint8_t* tile = bytes + 16 * t;
        char px[65];
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                // Bit 7 is the leftmost pixel, so columns count down through the bits.
                const int bit = 7 - col;
                // Bytes 0-7 of a tile hold the low bit of each pixel and bytes 8-15 the high bit.
                // A row with 0xC0 in the low plane and 0x40 in the high one begins with pixels 1,
                // 3 and continues with zeros.
                const int v = (tile[row] >> bit & 1) | (tile[row + 8] >> bit & 1) << 1;
                px[row * 8 + col] = static_cast<char>('0' + v);
            }
        px[64] = '\0';
        r.add("%s\"%s\"", t ? "," : "", px);
    }
    r.add("]}");
    r.send();
}

void cmd_scroll_info(int id, const char*) {
    MapperState m{};
    mapper_get_state(&m);
    // The low two PPUCTRL bits pick the base nametable, which moves the origin by a whole screen:
    // 256 pixels across, 240 down. With both set and scroll 10, 20 the origin is 266, 260.
    const int origin_x = (g_ppuctrl & 1) * 256 + g_ppuscroll_x;
    const int origin_y = g_ppuscroll_y + ((g_ppuctrl & 2) ? 240 : 0);
    // The HUD origin stays 0, 0 without an active split, while hud_scroll_x and hud_scroll_y still
    // report the raw stored values. Clients should test split_active before using either.
    int hud_x = 0, hud_y = 0;
    if (g_spr0_split_active) {
        hud_x = (g_ppuctrl_hud & 1) * 256 + g_ppuscroll_x_hud;
        hud_y = g_ppuscroll_y_hud + ((g_ppuctrl_hud & 2) ? 240 : 0);
    }
    debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"origin_x\":%d,\"origin_y\":%d,\"scroll_x\":%d,\"scroll_y\":%d,"
        "\"nt_select\":%d,\"split_active\":%d,\"hud_origin_x\":%d,\"hud_origin_y\":%d,\"hud_scroll_x\":%d,"
        "\"hud_scroll_y\":%d,\"mirror_mode\":%d}",
        id, origin_x, origin_y, g_ppuscroll_x, g_ppuscroll_y, g_ppuctrl & 3, g_spr0_split_active, hud_x, hud_y,
        g_ppuscroll_x_hud, g_ppuscroll_y_hud, static_cast<int>(m.mirroring));
}

void cmd_dump_nametables(int id, const char*) {
    MapperState m{};
    mapper_get_state(&m);
    // sizeof gives the whole table only while g_ppu_nt is declared as an array; a pointer would
    // shrink both the buffer and the dump. Each byte takes two digits, and 128 bytes are left for
    // the other fields.
    ReplyBuf r(128 + 2 * sizeof g_ppu_nt);
    if (!r.ok()) {
        send_error(id, "alloc failed");
        return;
    }
    r.add("{\"id\":%d,\"ok\":true,\"mirror_mode\":%d,\"hex\":\"", id, static_cast<int>(m.mirroring));
    r.add_hex(g_ppu_nt, sizeof g_ppu_nt);
    r.add("\"}");
    r.send();
}
