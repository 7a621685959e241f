// Debug commands over the frame history: the span held, single records, runs of records,
// differences between frames or against the live machine, the first verify failure, bytes
// of a recorded frame, and the rewind that copies a record back into the machine.
//
// Whether a frame is usable is decided in three steps, each with its own error text: the
// ring exists ("ring buffer not allocated"), the frame lies in the span the history end
// covers ("frame not in buffer"), and its slot really holds that frame ("frame record
// mismatch"). A slot that was never written reads as frame 0 with everything zero; it
// fails the slot test too, since the recorder always sets bit 5 of the stored status byte.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/shadow_stack.h"
#include "tools/debug_server.h"
#include "tools/frame_history.h"

namespace {

constexpr size_t kGetFrameBuf = 5120;
constexpr size_t kRangeBuf = 51456;
constexpr size_t kTimeseriesBuf = 64256;
constexpr size_t kFrameDiffOneBuf = 8192;
constexpr size_t kFrameDiffOneLimit = 8000;
constexpr size_t kDiffBuf = 65536;
constexpr int kMaxSpan = 200;
constexpr int kMaxDiffs = 256;

// A non-negative decimal argument; 0 when the key is absent or the value negative.
int get_frame_arg(const char* line, const char* key, uint64_t* out) {
    long long v = 0;
    if (!json_get_dec(line, key, &v) || v < 0) return 0;
    *out = static_cast<uint64_t>(v);
    return 1;
}

// Records read back from the ring for the command being answered (two for a comparison);
// kept out of the stack, since each is 23 KB.
FrameRecord s_record_a;
FrameRecord s_record_b;

// Reads a held frame into *r, or sends the error that says why it is not held. A missing
// ring is "frame not in buffer" for the commands that have no error of their own for it.
bool read_or_error(int id, uint64_t f, FrameRecord* r, bool own_no_ring_error) {
    switch (frame_history_find(f)) {
    case FrameHeld::kNoRing:
        send_error(id, own_no_ring_error ? "ring buffer not allocated" : "frame not in buffer");
        return false;
    case FrameHeld::kNotInBuffer:
        send_error(id, "frame not in buffer");
        return false;
    case FrameHeld::kMismatch:
        send_error(id, "frame record mismatch");
        return false;
    case FrameHeld::kHeld:
        break;
    }
    return frame_history_read(f, r);
}

// Lowercase hex pairs of n bytes into out (2n + 1 characters).
void to_hex(const uint8_t* bytes, size_t n, char* out) {
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    out[2 * n] = '\0';
}

// Appends formatted text to a reply under construction; stops at the buffer's end.
struct Reply {
    char* buf = nullptr;
    size_t cap = 0;
    size_t len = 0;

    bool alloc(size_t size) {
        buf = static_cast<char*>(std::malloc(size));
        cap = size;
        if (buf) buf[0] = '\0';
        return buf != nullptr;
    }
    ~Reply() { std::free(buf); }

    [[gnu::format(printf, 2, 3)]] void add(const char* fmt, ...) {
        if (len + 1 >= cap) return;
        va_list ap;
        va_start(ap, fmt);
        const int n = std::vsnprintf(buf + len, cap - len, fmt, ap);
        va_end(ap);
        if (n < 0) return;
        len = (len + static_cast<size_t>(n) < cap) ? len + static_cast<size_t>(n) : cap - 1;
    }
    void send() const { debug_server_send_line(buf); }
};

// Byte-wise differences of two memories, appended as diff objects until the limit.
struct DiffList {
    Reply* out;
    const char* key_a;
    const char* key_b;
    int count = 0;

    void compare(const char* region, uint32_t base, const uint8_t* a, const uint8_t* b, size_t n) {
        for (size_t i = 0; i < n && count < kMaxDiffs; ++i) {
            if (a[i] == b[i]) continue;
            out->add("%s{\"addr\":\"0x%04X\",\"region\":\"%s\",\"%s\":\"0x%02X\",\"%s\":\"0x%02X\"}",
                     count ? "," : "", base + static_cast<uint32_t>(i), region, key_a, a[i], key_b,
                     b[i]);
            ++count;
        }
    }
};

int s_restored = 0;  // a restore_frame awaits the frame callback

enum RegionMask { kRam = 1, kNt = 2, kPal = 4, kOam = 8 };

// One byte of a record's address space (RAM and mirrors, nametables, palette, SRAM, OAM,
// pattern memory at $10000); 0 elsewhere.
uint8_t record_byte(const FrameRecord& r, uint32_t a) {
    if (a < 0x2000) return r.ram[a & 0x7FF];
    if (a < 0x3000) return r.nt[a - 0x2000];
    if (a >= 0x3F00 && a < 0x3F20) return r.pal[a - 0x3F00];
    if (a >= 0x6000 && a < 0x8000) return r.sram[a - 0x6000];
    if (a >= 0xFE00 && a < 0xFF00) return r.oam[a - 0xFE00];
    if (a >= 0x10000 && a < 0x12000) return r.chr[a - 0x10000];
    return 0;
}

}  // namespace

void cmd_history(int id, const char*) {
    const uint64_t end = g_frame_history_end;
    const uint64_t oldest = end >= static_cast<uint64_t>(kFrameHistorySize) ? end - kFrameHistorySize : 0;
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"count\":%llu,\"oldest\":%llu,\"newest\":%llu}", id,
                          static_cast<unsigned long long>(end), static_cast<unsigned long long>(oldest),
                          static_cast<unsigned long long>(end ? end - 1 : 0));
}

void cmd_get_frame(int id, const char* line) {
    uint64_t f = 0;
    if (!get_frame_arg(line, "frame", &f)) return send_error(id, "missing frame");
    FrameRecord& r = s_record_a;
    if (!read_or_error(id, f, &r, false)) return;
    Reply out;
    if (!out.alloc(kGetFrameBuf)) return send_error(id, "alloc failed");

    const MapperState m = r.mapper;
    char game[33], zp[513], name[sizeof r.last_func * 6];
    to_hex(r.game, 16, game);
    to_hex(r.ram, 256, zp);
    char last[sizeof r.last_func + 1] = {};
    std::memcpy(last, r.last_func, sizeof r.last_func);
    json_escape(last, name, sizeof name);
    out.add("{\"id\":%d,\"ok\":true,\"frame\":%u,\"verify_pass\":%d,\"diff_count\":%d,"
            "\"cpu\":{\"A\":\"0x%02X\",\"X\":\"0x%02X\",\"Y\":\"0x%02X\",\"S\":\"0x%02X\",\"P\":\"0x%02X\","
            "\"N\":%d,\"V\":%d,\"D\":%d,\"I\":%d,\"Z\":%d,\"C\":%d},",
            id, r.frame, r.verify_pass, r.diff_count, r.a, r.x, r.y, r.s, r.p, r.n, r.v, r.d, r.i, r.z, r.c);
    out.add("\"ppu\":{\"ctrl\":\"0x%02X\",\"mask\":\"0x%02X\",\"status\":\"0x%02X\",\"oamaddr\":\"0x%02X\","
            "\"scroll_x\":%d,\"scroll_y\":%d,\"ppuaddr\":\"0x%04X\",\"addr_latch\":%d,\"scroll_latch\":%d,"
            "\"data_buf\":\"0x%02X\",\"hud_sx\":%d,\"hud_sy\":%d,\"hud_ctrl\":\"0x%02X\",\"spr0_active\":%d,"
            "\"spr0_reads\":%d},",
            r.ppuctrl, r.ppumask, r.ppustatus, r.oamaddr, r.scroll_x, r.scroll_y, r.ppuaddr, r.addr_latch,
            r.scroll_latch, r.data_buf, r.hud_scroll_x, r.hud_scroll_y, r.hud_ctrl,
            static_cast<int>(r.spr0_split_active), static_cast<int>(r.spr0_reads));
    out.add("\"timing\":{\"ops_count\":%u,\"vblank_depth\":%d},\"bank\":%d,", static_cast<unsigned>(r.frame_cycles),
            r.vblank_depth, static_cast<int>(r.current_bank));
    out.add("\"mapper\":{\"type\":%d,\"shift_reg\":%d,\"shift_count\":%d,\"ctrl\":%d,\"chr0\":%d,\"chr1\":%d,"
            "\"prg_reg\":%d,\"mirror\":%d,\"mmc3_bank_sel\":%d,\"mmc3_regs\":[%d,%d,%d,%d,%d,%d,%d,%d],"
            "\"mmc3_irq_latch\":%d,\"mmc3_irq_counter\":%d,\"mmc3_irq_reload\":%d,\"mmc3_irq_enabled\":%d},",
            m.type, m.mmc1_shift, m.mmc1_shift_count, m.mmc1_control, m.mmc1_chr0, m.mmc1_chr1, m.mmc1_prg,
            m.mirroring, m.mmc3_bank_select, m.mmc3_regs[0], m.mmc3_regs[1], m.mmc3_regs[2], m.mmc3_regs[3],
            m.mmc3_regs[4], m.mmc3_regs[5], m.mmc3_regs[6], m.mmc3_regs[7], m.mmc3_irq_latch,
            m.mmc3_irq_counter, m.mmc3_irq_reload, m.mmc3_irq_enable);
    out.add("\"buttons1\":\"0x%02X\",\"buttons2\":\"0x%02X\",\"ctrl_shift1\":\"0x%02X\",\"ctrl_shift2\":\"0x%02X\","
            "\"ctrl_strobe\":%d,\"game_data\":\"%s\",\"ram_zp\":\"%s\",\"last_func\":\"%s\"}",
            r.buttons1, r.buttons2, r.shift1, r.shift2, r.strobe, game, zp, name);
    out.send();
}

namespace {

// Shared frame of `frame_range` and `frame_timeseries`: argument checks, the buffer, the
// head, one entry per frame and the tail.
void send_span(int id, const char* line, size_t size, const char* list_key, bool compact) {
    uint64_t start = 0, end = 0;
    if (!get_frame_arg(line, "start", &start) || !get_frame_arg(line, "end", &end))
        return send_error(id, "missing start/end");
    if (end >= start && end - start >= static_cast<uint64_t>(kMaxSpan))
        return send_error(id, "max 200 frames per request");
    Reply out;
    if (!out.alloc(size)) return send_error(id, "alloc failed");
    out.add("{\"id\":%d,\"ok\":true,\"%s\":[", id, list_key);
    for (uint64_t f = start; f <= end; ++f) {
        const char* sep = f != start ? "," : "";
        FrameRecord& r = s_record_a;
        if (!frame_history_read(f, &r, FrameParts::kNoSharedMemories)) {
            if (compact)
                out.add("%snull", sep);
            else
                out.add("%s{\"frame\":%d,\"available\":false}", sep, static_cast<int>(f));
            continue;
        }
        char game[33];
        to_hex(r.game, 16, game);
        if (compact)
            out.add("%s{\"f\":%u,\"v\":%d,\"a\":%d,\"x\":%d,\"y\":%d,\"ctrl\":%d,\"mask\":%d,\"sx\":%d,\"sy\":%d,"
                    "\"bk\":%d,\"btn\":%d,\"gd\":\"%s\"}",
                    sep, r.frame, r.verify_pass, r.a, r.x, r.y, r.ppuctrl, r.ppumask, r.scroll_x, r.scroll_y,
                    static_cast<int>(r.current_bank), r.buttons1, game);
        else
            out.add("%s{\"frame\":%u,\"verify\":%d,\"bank\":%d,\"btn\":\"0x%02X\",\"game_data\":\"%s\"}", sep,
                    r.frame, r.verify_pass, static_cast<int>(r.current_bank), r.buttons1, game);
    }
    out.add("]}");
    out.send();
}

}  // namespace

void cmd_frame_range(int id, const char* line) { send_span(id, line, kRangeBuf, "frames", false); }

void cmd_frame_timeseries(int id, const char* line) { send_span(id, line, kTimeseriesBuf, "ts", true); }

void cmd_first_failure(int id, const char*) {
    const uint64_t end = g_frame_history_end;
    uint64_t f = end >= static_cast<uint64_t>(kFrameHistorySize) ? end - kFrameHistorySize : 0;
    FrameRecord& r = s_record_a;
    for (; f < end; ++f) {
        if (!frame_history_read(f, &r, FrameParts::kNoSharedMemories) || r.verify_pass != 0) continue;
        debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"frame\":%u,\"diff_count\":%d}", id, r.frame,
                              static_cast<int>(r.diff_count));
        return;
    }
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"frame\":-1,\"message\":\"no failures found\"}", id);
}

void cmd_read_frame_ram(int id, const char* line) {
    uint64_t f = 0;
    long long addr = 0, len = 1;
    if (!get_frame_arg(line, "frame", &f)) return send_error(id, "missing frame");
    if (!json_get_hex(line, "addr", &addr)) return send_error(id, "missing addr");
    FrameRecord& r = s_record_a;
    if (!read_or_error(id, f, &r, true)) return;
    json_get_dec(line, "len", &len);
    if (len < 1) len = 1;
    if (len > 256) len = 256;

    const uint32_t start = static_cast<uint32_t>(addr);
    uint8_t bytes[256];
    for (long long i = 0; i < len; ++i) bytes[i] = record_byte(r, start + static_cast<uint32_t>(i));
    char hex[513];
    to_hex(bytes, static_cast<size_t>(len), hex);
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"frame\":%d,\"addr\":\"0x%04X\",\"len\":%d,\"hex\":\"%s\"}", id,
                          static_cast<int>(f), start, static_cast<int>(len), hex);
}

namespace {
// The held frame nearest to f whose tasks can go on from their stacks (the earlier one at
// equal distance), or -1 when the history holds none.
int64_t nearest_continuable(uint64_t f) {
    const uint64_t end = g_frame_history_end;
    const uint64_t oldest = end >= static_cast<uint64_t>(kFrameHistorySize) ? end - kFrameHistorySize : 0;
    FrameRecord& r = s_record_b;
    auto fits = [&](uint64_t g) {
        return frame_history_read(g, &r, FrameParts::kNoSharedMemories) && frame_history_continuable(g, r);
    };
    for (uint64_t d = 1;; ++d) {
        const bool below = f >= oldest + d, above = f + d < end;
        if (!below && !above) return -1;
        if (below && fits(f - d)) return static_cast<int64_t>(f - d);
        if (above && fits(f + d)) return static_cast<int64_t>(f + d);
    }
}
}  // namespace

namespace {
// A restore asked for inside a nested frame, kept until the next frame that is not nested.
FrameRecord s_kept_restore;
FrameEnd s_kept_restore_end;
uint64_t s_kept_restore_frame = 0;
bool s_restore_kept = false;
// The rewound frame's last routine, named by the machine until a routine is entered or left.
char s_rewound_func[sizeof(FrameRecord::last_func) + 1];

// Puts frame f's record back as the machine, as it stood when the frame ended `end`: the
// tasks go on from its stacks and the scheduler from where its scan stood.
void put_back(const FrameRecord& r, uint64_t f, const FrameEnd& end) {
    g_cpu = Cpu6502{r.a, r.x, r.y, r.s, r.p, r.n, r.v, r.d, r.i, r.z, r.c};
    g_ppuctrl = r.ppuctrl;
    g_ppumask = r.ppumask;
    g_ppustatus = r.ppustatus;
    g_oamaddr = r.oamaddr;
    g_ppuscroll_x = r.scroll_x;
    g_ppuscroll_y = r.scroll_y;
    runtime_set_t_from_scroll();  // t is no part of the record; the NMI's writes set it so
    runtime_set_ppuaddr(r.ppuaddr);
    runtime_set_latch_state(r.addr_latch);
    runtime_set_ppudata_buf(r.data_buf);
    g_ppuscroll_x_hud = r.hud_scroll_x;
    g_ppuscroll_y_hud = r.hud_scroll_y;
    g_ppuctrl_hud = r.hud_ctrl;
    g_spr0_split_active = static_cast<int>(r.spr0_split_active);
    g_spr0_reads_ctr_legacy = static_cast<int>(r.spr0_reads);
    runtime_set_vblank_state(r.frame_cycles, r.vblank_depth);
    g_current_bank = static_cast<int>(r.current_bank);
    MapperState m = r.mapper;
    mapper_set_state(&m);  // re-applies the MMC3 windows and CHR banks
    g_controller1_buttons = r.buttons1;
    g_controller2_buttons = r.buttons2;
    runtime_set_controller_shift(r.shift1, r.shift2, r.strobe);
    runtime_put_memories(r.ram, r.sram, r.chr, r.nt, r.pal, r.oam);
    g_frame_count = f;
    std::memcpy(s_rewound_func, r.last_func, sizeof r.last_func);
    g_last_trelk_func = s_rewound_func;
    s_restored = 1;
    coroutine_drop_tasks(end.place);
}
}  // namespace

void cmd_restore_frame(int id, const char* line) {
    // The rewind changes the whole machine: only a frame number given as one is taken.
    long long frame = 0;
    if (json_get_number(line, "frame", 10, 0, 0x7FFFFFFFFFFFFFFFLL, &frame) != 1)
        return send_error(id, "missing frame");
    const uint64_t f = static_cast<uint64_t>(frame);
    FrameRecord& r = s_record_a;
    if (!read_or_error(id, f, &r, true)) return;
    // A frame that ended while a task was running (a lag frame, or a task's own code inside
    // its frame wait) holds no place its task can go on from: refused, and the nearest frame
    // that can be restored is named.
    if (!frame_history_continuable(f, r)) {
        const int64_t near = nearest_continuable(f);
        if (near < 0)
            return debug_server_send_fmt("{\"id\":%d,\"ok\":false,\"error\":\"frame %llu cannot be continued: "
                                         "a task was running\",\"nearest\":null}",
                                         id, static_cast<unsigned long long>(f));
        return debug_server_send_fmt("{\"id\":%d,\"ok\":false,\"error\":\"frame %llu cannot be continued: "
                                     "a task was running; the nearest frame that can is %lld\",\"nearest\":%lld}",
                                     id, static_cast<unsigned long long>(f), static_cast<long long>(near),
                                     static_cast<long long>(near));
    }
    if (runtime_in_nested_frame()) {
        // Inside a nested frame the NMI it interrupted would run on over the restored
        // machine: the whole rewind takes effect at the next frame that is not nested.
        s_kept_restore = r;
        s_kept_restore_end = frame_history_frame_end(f);
        s_kept_restore_frame = f;
        s_restore_kept = true;
    } else {
        s_restore_kept = false;  // this rewind replaces one kept from a nested frame
        put_back(r, f, frame_history_frame_end(f));
    }
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"restored_frame\":%d}", id, static_cast<int>(f));
}

int debug_server_take_restored() {
    if (s_restore_kept && !runtime_in_nested_frame()) {
        s_restore_kept = false;
        put_back(s_kept_restore, s_kept_restore_frame, s_kept_restore_end);
    }
    const int r = s_restored;
    s_restored = 0;
    return r;
}

void cmd_frame_diff(int id, const char* line) {
    uint64_t fa = 0, fb = 0;
    if (!g_frame_history) return send_error(id, "ring buffer not allocated");
    if (!get_frame_arg(line, "frame", &fa)) return send_error(id, "missing frame (and optionally frame_b)");
    const bool two = get_frame_arg(line, "frame_b", &fb) != 0;
    const FrameHeld ha = frame_history_find(fa);
    const FrameHeld hb = two ? frame_history_find(fb) : FrameHeld::kHeld;
    if (ha == FrameHeld::kNotInBuffer || hb == FrameHeld::kNotInBuffer) return send_error(id, "frame not in buffer");
    if (ha != FrameHeld::kHeld || hb != FrameHeld::kHeld) return send_error(id, "frame record mismatch");

    FrameRecord& a = s_record_a;
    frame_history_read(fa, &a);
    if (!two) {
        Reply out;
        if (!out.alloc(kFrameDiffOneBuf)) return send_error(id, "alloc failed");
        out.add("{\"id\":%d,\"ok\":true,\"frame\":%u,\"verify_pass\":%d,\"diff_count\":%d,\"diffs\":[", id, a.frame,
                a.verify_pass, a.diff_count);
        int n = a.diff_count;
        if (n > kFrameVerifyDiffMax) n = kFrameVerifyDiffMax;
        for (int i = 0; i < n && out.len < kFrameDiffOneLimit; ++i) {
            const uint32_t w = a.verify_diffs[i];
            out.add("%s{\"addr\":\"0x%04X\",\"mine\":\"0x%02X\",\"theirs\":\"0x%02X\"}", i ? "," : "", w & 0xFFFF,
                    (w >> 16) & 0xFF, w >> 24);
        }
        char last[sizeof a.last_func + 1] = {};
        std::memcpy(last, a.last_func, sizeof a.last_func);
        char name[sizeof a.last_func * 6];
        out.add("],\"last_func\":\"%s\"}", json_escape(last, name, sizeof name));
        out.send();
        return;
    }

    FrameRecord& b = s_record_b;
    frame_history_read(fb, &b);
    Reply out;
    if (!out.alloc(kDiffBuf)) return send_error(id, "alloc failed");
    out.add("{\"id\":%d,\"ok\":true,\"frame_a\":%u,\"frame_b\":%u,\"diffs\":[", id, a.frame, b.frame);
    DiffList d{&out, "a", "b"};
    d.compare("ram", 0x0000, a.ram, b.ram, sizeof a.ram);
    d.compare("nt", 0x2000, a.nt, b.nt, sizeof a.nt);
    d.compare("pal", 0x3F00, a.pal, b.pal, sizeof a.pal);
    d.compare("oam", 0xFE00, a.oam, b.oam, sizeof a.oam);
    out.add("],\"total_diffs\":%d}", d.count);
    out.send();
}

void cmd_memory_diff(int id, const char* line) {
    uint64_t f = 0;
    if (!get_frame_arg(line, "frame", &f)) return send_error(id, "missing frame");
    FrameRecord& r = s_record_a;
    if (!read_or_error(id, f, &r, true)) return;

    char region[16] = "";
    json_get_str(line, "region", region, sizeof region);
    int mask = kRam;
    if (std::strcmp(region, "all") == 0) mask = kRam | kNt | kPal | kOam;
    else if (std::strcmp(region, "nt") == 0) mask = kNt;
    else if (std::strcmp(region, "pal") == 0) mask = kPal;
    else if (std::strcmp(region, "oam") == 0) mask = kOam;

    Reply out;
    if (!out.alloc(kDiffBuf)) return send_error(id, "alloc failed");
    out.add("{\"id\":%d,\"ok\":true,\"frame\":%u,\"diffs\":[", id, r.frame);
    DiffList d{&out, "current", "historical"};
    if (mask & kRam) d.compare("ram", 0x0000, g_ram, r.ram, sizeof r.ram);
    if (mask & kNt) d.compare("nt", 0x2000, g_ppu_nt, r.nt, sizeof r.nt);
    if (mask & kPal) d.compare("pal", 0x3F00, g_ppu_pal, r.pal, sizeof r.pal);
    if (mask & kOam) d.compare("oam", 0xFE00, g_ppu_oam, r.oam, sizeof r.oam);
    out.add("],\"total_diffs\":%d}", d.count);
    out.send();
}
