// The game's own debug commands: views of this game's RAM and of the runner's internal
// traces (dispatch misses, the task scheduler, the mapper's $A000 and CHR writes, bail
// events, the PPU scroll model and raster interrupts), plus a screenshot. Three of the
// names are also built-in server commands; asked first, these answers are the ones sent.
//
// Most replies are one line. The trace commands send a list over several lines: the
// header, each entry and each separating comma on a line of its own, then "]}". The sender
// ends every line with its newline, so no text here carries one: a client reading one line
// at a time never meets an empty line.
// Routine names and paths are escaped before they go into a reply.
#include "host/game_debug.h"

#include <cstdio>
#include <cstring>

#include "game/ram.h"
#include "host/screenshot.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tools/debug_server.h"

namespace {

constexpr int kNameEsc = 64 * 6 + 1;  // a 64-character name with every character escaped
// The same directory as kShotDir without the closing slash. The picture is written under this one
// while the path in the replies is built from the other, so the two must change together.
constexpr const char* kShotBase = "C:/temp";
constexpr const char* kShotDir = "C:/temp/";
constexpr const char* kDefaultShotName = "dbg_shot.png";

// A routine name for a reply: escaped, "?" for none.
const char* name_text(const char* name, char* buf, size_t size) {
    // A reply with two names passes a separate buffer for each, since both texts have to last
    // until the line is formatted.
    return json_escape(name ? name : "?", buf, size);
}

// Index of the i-th oldest record of a ring with `count` records and next slot `head`.
int ring_index(int i, int count, int head, int size) { return count < size ? i : (head + i) % size; }

// Bytes of the 6502 stack page from $0100 + s + 1 upward, at most `max`, as capital hex
// pairs separated by single blanks.
void stack_text(int s, int max, char* out) {
    // With s = $FF the loop below makes no pass, and this leaves an empty string.
    out[0] = '\0';
    size_t len = 0;
    // Stops at $01FF and does not wrap round to $0100: s = $FC gives the three bytes at $01FD to
    // $01FF. The caller's buffer needs max * 3 bytes: 16 bytes print as 2 + 15 * 3 = 47 characters
    // and a terminator.
    for (int a = s + 1, n = 0; a <= 0xFF && n < max; ++a, ++n)
        len += static_cast<size_t>(std::sprintf(out + len, n ? " %02X" : "%02X", g_ram[0x100 + a]));
}

// The list shape: header, entries separated by lines holding a comma, then the closing line.
template <typename Entry>
void send_list(const char* header, int count, Entry send_entry) {
    // The header has to leave one array open inside one object, because the closing line is fixed.
    // A count of 0 sends just the header and that closing line, which is still valid JSON.
    debug_server_send_line(header);
    for (int i = 0; i < count; ++i) {
        // The comma goes before every entry but the first, so none is left hanging before the
        // closing bracket.
        if (i) debug_server_send_line(",");
        send_entry(i);
    }
    debug_server_send_line("]}");
}

// Leaves the object and its array open for send_list to close. The 27 fixed characters and two
// numbers of at most 11 each fit the 96-byte buffers the callers pass.
void ring_header(char* buf, size_t size, int id, int count) {
    std::snprintf(buf, size, "{\"id\":%d,\"count\":%d,\"entries\":[", id, count);
}

// Describes the latest dispatch miss from the g_miss_last_ globals, together with the running
// total of misses.
void dispatch_miss_last(int id) {
    char stack[16 * 3];
    // The loop finds its write position with strlen, so the buffer must hold a terminated string
    // before the first pass.
    stack[0] = '\0';
    for (int i = 0; i < 16; ++i)
        std::sprintf(stack + std::strlen(stack), i ? " %02X" : "%02X", g_miss_last_stack_bytes[i]);
    char caller[kNameEsc], parent[kNameEsc];
    // The copies are one byte longer than the sources and zero-filled, so a name that fills its
    // whole array still ends in a terminator. They are arrays and never null, so name_text does
    // not put its "?" here.
    char c0[sizeof g_miss_last_caller + 1] = {}, c1[sizeof g_miss_last_stack2 + 1] = {};
    std::memcpy(c0, g_miss_last_caller, sizeof g_miss_last_caller);
    std::memcpy(c1, g_miss_last_stack2, sizeof g_miss_last_stack2);
    debug_server_send_fmt(
        "{\"id\":%d,\"count\":%u,\"addr\":\"$%04X\",\"bank\":%d,\"frame\":%llu,\"caller\":\"%s\","
        "\"caller_parent\":\"%s\",\"sp\":\"$%02X\",\"stack\":\"%s\"}",
        id, g_miss_count_any, g_miss_last_addr, static_cast<int>(g_miss_last_bank),
        static_cast<unsigned long long>(g_miss_last_frame), name_text(c0, caller, sizeof caller),
        name_text(c1, parent, sizeof parent), g_miss_last_sp, stack);
}

// Apart from the id and the frame number, each value is one byte of RAM sent in decimal just as it
// stands; nothing is decoded or checked.
void brv_state(int id) {
    debug_server_send_fmt(
        "{\"id\":%d,\"game_mode\":%d,\"sub_mode\":%d,\"stage\":%d,\"weapon\":%d,\"lives\":%d,\"prg_r6\":%d,"
        "\"prg_r7\":%d,\"nmi_enable\":%d,\"ppumask_shadow\":%d,\"bank_switching\":%d,\"frame\":%llu}",
        id, g_ram[game_mode], g_ram[sub_mode], g_ram[stage], g_ram[weapon], g_ram[lives], g_ram[prg_r6],
        g_ram[prg_r7], g_ram[nmi_enable], g_ram[ppumask_shadow], g_ram[bank_switching],
        static_cast<unsigned long long>(g_frame_count));
}

// Sends the four channel records as one line. It does not use send_list, so a client gets the
// whole table in a single read.
void sched_state(int id) {
    char buf[1024];
    int len = std::snprintf(buf, sizeof buf, "{\"id\":%d,\"frame\":%llu,\"sp\":\"$%02X\",\"channels\":[", id,
                            static_cast<unsigned long long>(g_frame_count), g_cpu.S);
    // snprintf returns the length it wanted to write, so len is a valid offset only while
    // everything fits. Four entries of under 60 characters are far below the 1024 bytes; larger
    // entries or more channels need that sum done again.
    for (int ch = 0; ch < 4; ++ch) {
        // The records lie side by side from $80, four bytes each: channel 2 has $88 to $8B. The
        // third and fourth bytes go out as b82 and b83, named after channel 0's addresses, for
        // every channel.
        const uint8_t* e = g_ram + 0x80 + 4 * ch;
        len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len),
                             "%s{\"ch\":%d,\"state\":%d,\"timer\":%d,\"b82\":\"$%02X\",\"b83\":\"$%02X\"}",
                             ch ? "," : "", ch, e[0], e[1], e[2], e[3]);
    }
    std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "]}");
    debug_server_send_line(buf);
}

// Lists up to 32 bytes above the live stack pointer as separate JSON strings, where stack_text
// makes one blank-separated text.
void sched_stack(int id) {
    char buf[2048];
    int len = std::snprintf(buf, sizeof buf, "{\"id\":%d,\"sp\":\"$%02X\",\"stack\":[", id, g_cpu.S);
    // The sum is an int, so S = $FF starts at 256 and gives an empty array instead of wrapping to
    // the bottom of the page. At six characters a byte, 32 bytes take less than 200 of the 2048.
    for (int a = g_cpu.S + 1, n = 0; a <= 0xFF && n < 32; ++a, ++n)
        len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "%s\"$%02X\"", n ? "," : "",
                             g_ram[0x100 + a]);
    std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), "]}");
    debug_server_send_line(buf);
}

// Puts the fiber side (which channels have a context, how many yields, resumes and starts) next to
// channel 0's record in RAM, so that the two can be compared in one reply.
void coroutine_info(int id) {
    int yields = 0, resumes = 0, starts = 0;
    uint8_t last_yield_s = 0, last_resume_s = 0;
    coroutine_get_debug_counters(&yields, &resumes, &starts, &last_yield_s, &last_resume_s);
    const uint8_t* ch0 = g_ram + 0x80;
    char stack[16 * 3];
    // Starts from the third byte of channel 0's record, the value sent as ch0_sp, and not from the
    // live g_cpu.S that sched_stack uses.
    stack_text(ch0[2], 16, stack);
    debug_server_send_fmt(
        "{\"id\":%d,\"active\":%d,\"ch0_fiber\":%d,\"ch1_fiber\":%d,\"ch2_fiber\":%d,\"ch3_fiber\":%d,"
        "\"ch0_state\":%d,\"ch0_timer\":%d,\"ch0_sp\":\"$%02X\",\"ch0_b83\":\"$%02X\",\"yields\":%d,"
        "\"resumes\":%d,\"starts\":%d,\"last_yield_sp\":\"$%02X\",\"last_resume_sp\":\"$%02X\","
        "\"stack_from_sp\":\"%s\"}",
        id, coroutine_is_active(), coroutine_has_context(0), coroutine_has_context(1), coroutine_has_context(2),
        coroutine_has_context(3), ch0[0], ch0[1], ch0[2], ch0[3], yields, resumes, starts, last_yield_s,
        last_resume_s, stack);
}

// Sets the record of past $A000 writes beside the mirroring now in force, so a reader can see
// whether the last write matches it.
void mirror_debug(int id) {
    int writes = 0;
    uint8_t last = 0;
    uint64_t frame = 0;
    mapper_get_a000_debug(&writes, &last, &frame);
    debug_server_send_fmt(
        "{\"id\":%d,\"a000_writes\":%d,\"last_val\":%d,\"last_frame\":%llu,\"current_mirror\":%d}", id, writes,
        last, static_cast<unsigned long long>(frame), mapper_get_mirroring());
}

void a000_trace(int id) {
    int count = 0, head = 0;
    mapper_get_a000_trace(&count, &head);
    const A000TraceEntry* ring = mapper_get_a000_trace_buf();
    char header[96];
    ring_header(header, sizeof header, id, count);
    // The lambda captures by reference, which is sound because send_list calls it before returning
    // and does not keep it.
    send_list(header, count, [&](int i) {
        const A000TraceEntry& e = ring[ring_index(i, count, head, kMapperA000TraceSize)];
        char fn[kNameEsc];
        debug_server_send_fmt("{\"f\":%llu,\"v\":%d,\"fn\":\"%s\"}", static_cast<unsigned long long>(e.frame),
                              e.value, name_text(e.func, fn, sizeof fn));
    });
}

void bail_trace_list(int id) {
    // g_bail_trace_idx serves as the ring's next free slot, which is also the oldest record once
    // the ring is full.
    const int count = g_bail_trace_count, head = g_bail_trace_idx;
    char header[96];
    ring_header(header, sizeof header, id, count);
    send_list(header, count, [&](int i) {
        // The 32 here has to equal the length of g_bail_trace. With a full ring and head = 5,
        // entry 0 is slot 5, entry 27 is slot 32 % 32 = 0, and entry 31, the newest, is slot 4.
        const BailTraceEntry& e = g_bail_trace[ring_index(i, count, head, 32)];
        char fn0[kNameEsc], fn1[kNameEsc];
        debug_server_send_fmt(
            "{\"f\":%llu,\"pc\":\"$%04X\",\"exp_sp\":\"$%02X\",\"act_sp\":\"$%02X\",\"stk_top\":%d,"
            "\"fn0\":\"%s\",\"fn1\":\"%s\"}",
            static_cast<unsigned long long>(e.frame), e.caller_pc, e.expected_s, e.actual_s,
            static_cast<int>(e.stack_top), name_text(e.fn0, fn0, sizeof fn0), name_text(e.fn1, fn1, sizeof fn1));
    });
}

// Splits the PPU's t register into its scroll fields and sends them beside the separately kept
// g_ppuscroll values for comparison.
void ppu_t_state(int id) {
    const uint16_t t = runtime_get_ppu_t();
    const uint8_t fx = runtime_get_ppu_fine_x();
    // From the low bit up: five bits of coarse X, five of coarse Y, two of nametable, three of
    // fine Y. For t = 0x2C65 that is 5, 3, 3 and 2; with fine_x = 4 the reply gives eff_scroll_x =
    // 5 * 8 + 4 = 44 and eff_scroll_y = 3 * 8 + 2 = 26. The nametable is not part of either sum,
    // so both stay within 0 to 255.
    const int coarse_x = t & 0x1F, coarse_y = (t >> 5) & 0x1F, nt = (t >> 10) & 3, fine_y = (t >> 12) & 7;
    debug_server_send_fmt(
        "{\"id\":%d,\"t\":\"0x%04X\",\"fine_x\":%d,\"coarseX\":%d,\"coarseY\":%d,\"nt_sel\":%d,\"fineY\":%d,"
        "\"eff_scroll_x\":%d,\"eff_scroll_y\":%d,\"ppuaddr\":\"0x%04X\",\"g_scroll_x\":%d,\"g_scroll_y\":%d}",
        id, t, fx, coarse_x, coarse_y, nt, fine_y, (coarse_x << 3) | (fx & 7), (coarse_y << 3) | fine_y,
        g_ppuaddr, g_ppuscroll_x, g_ppuscroll_y);
}

// Sends two scroll snapshots, the last sync and the frame start. Each carries its own frame
// number, which shows whether they belong to the same frame.
void last_sync(int id) {
    uint8_t sx = 0, sy = 0, fx = 0, fy = 0;
    uint16_t st = 0, ft = 0;
    uint64_t sf = 0, ff = 0;
    runtime_get_last_sync(&sx, &sy, &st, &sf);
    runtime_get_frame_start_scroll(&fx, &fy, &ft, &ff);
    debug_server_send_fmt(
        "{\"id\":%d,\"last_sync_x\":%d,\"last_sync_y\":%d,\"last_sync_t\":\"0x%04X\",\"last_sync_f\":%llu,"
        "\"frame_start_x\":%d,\"frame_start_y\":%d,\"frame_start_t\":\"0x%04X\",\"frame_start_f\":%llu}",
        id, sx, sy, st, static_cast<unsigned long long>(sf), fx, fy, ft, static_cast<unsigned long long>(ff));
}

// A toggle, not a view: a second request undoes the first. Any nonzero setting becomes 0, and the
// reply carries the new value, so the client need not track it.
void disable_render_irq(int id) {
    g_disable_render_irq = g_disable_render_irq ? 0 : 1;
    debug_server_send_fmt("{\"id\":%d,\"disabled\":%d}", id, g_disable_render_irq);
}

void irq_scanlines(int id) {
    int lines[8] = {};
    int count = 0;
    uint64_t frame = 0;
    runtime_get_irq_scanlines(lines, &count, &frame);
    char header[128];
    // Written out here because ring_header has no frame field and calls its array "entries"; it
    // must still end with the array open for send_list.
    std::snprintf(header, sizeof header, "{\"id\":%d,\"frame\":%llu,\"count\":%d,\"scanlines\":[", id,
                  static_cast<unsigned long long>(frame), count);
    // The header gives the count as reported, but at most the eight array elements are sent: a
    // count of 10 is followed by eight numbers. The closing line, not the count, marks the end.
    send_list(header, count < 8 ? count : 8, [&](int i) { debug_server_send_fmt("%d", lines[i]); });
}

void scroll_trace(int id) {
    int count = 0, head = 0;
    runtime_get_scroll_trace(&count, &head);
    const ScrollTraceEntry* ring = runtime_get_scroll_trace_buf();
    char header[96];
    ring_header(header, sizeof header, id, count);
    send_list(header, count, [&](int i) {
        // 64 must match the length of the scroll trace ring, or the oldest-first order breaks once
        // it has wrapped.
        const ScrollTraceEntry& e = ring[ring_index(i, count, head, 64)];
        // On the NES the first write of a PPUSCROLL pair, made with the latch at 0, sets X and the
        // second sets Y.
        debug_server_send_fmt("{\"f\":%llu,\"v\":%d,\"xy\":\"%s\"}", static_cast<unsigned long long>(e.frame),
                              e.value, e.latch == 0 ? "X" : "Y");
    });
}

void chr_trace(int id) {
    int count = 0, head = 0;
    mapper_get_chr_trace(&count, &head);
    const ChrTraceEntry* ring = mapper_get_chr_trace_buf();
    char header[96];
    ring_header(header, sizeof header, id, count);
    send_list(header, count, [&](int i) {
        const ChrTraceEntry& e = ring[ring_index(i, count, head, kMapperChrTraceSize)];
        char fn[kNameEsc];
        // The r array joins the two fields into one list of six: r0_r3 fills places 0 to 3 and
        // r4_r5 places 4 and 5.
        debug_server_send_fmt("{\"f\":%llu,\"r\":[%d,%d,%d,%d,%d,%d],\"bs\":%d,\"fn\":\"%s\"}",
                              static_cast<unsigned long long>(e.frame), e.r0_r3[0], e.r0_r3[1], e.r0_r3[2],
                              e.r0_r3[3], e.r4_r5[0], e.r4_r5[1], e.bank_select, name_text(e.func, fn, sizeof fn));
    });
}

void mapper_state(int id) {
    MapperState m{};
    mapper_get_state(&m);
    // The bank comes from the global g_current_bank; the other mapper values come from the copy in
    // m.
    debug_server_send_fmt(
        "{\"id\":%d,\"ok\":true,\"bank\":%d,\"type\":%d,\"mirror\":%d,\"mmc3_bank_sel\":%d,"
        "\"mmc3_regs\":[%d,%d,%d,%d,%d,%d,%d,%d],\"mmc3_irq_latch\":%d,\"mmc3_irq_counter\":%d,"
        "\"mmc3_irq_reload\":%d,\"mmc3_irq_enabled\":%d}",
        id, g_current_bank, static_cast<int>(m.type), static_cast<int>(m.mirroring), m.mmc3_bank_select,
        m.mmc3_regs[0], m.mmc3_regs[1], m.mmc3_regs[2], m.mmc3_regs[3], m.mmc3_regs[4], m.mmc3_regs[5],
        m.mmc3_regs[6], m.mmc3_regs[7], m.mmc3_irq_latch, m.mmc3_irq_counter, static_cast<int>(m.mmc3_irq_reload),
        static_cast<int>(m.mmc3_irq_enable));
}

void sched_trace(int id) {
    int count = 0, head = 0;
    coroutine_get_sched_trace(&count, &head);
    const SchedTraceEntry* ring = coroutine_get_sched_trace_buf();
    char header[128];
    // Like ring_header's text, with the channel running now added before the array, hence the
    // larger buffer.
    std::snprintf(header, sizeof header, "{\"id\":%d,\"count\":%d,\"current_ch\":%d,\"entries\":[", id, count,
                  coroutine_get_current_channel());
    // Indexed by the event number in a record, so the order must follow that numbering: 0, 1, 2.
    // The send below checks the range and prints "?" for a higher number instead of reading past
    // the table.
    static const char* const kEvents[3] = {"START", "RESUME", "YIELD"};
    send_list(header, count, [&](int i) {
        const SchedTraceEntry& e = ring[ring_index(i, count, head, 64)];
        debug_server_send_fmt("{\"f\":%llu,\"evt\":\"%s\",\"ch\":%d,\"addr\":\"$%04X\",\"sp\":\"$%02X\"}",
                              static_cast<unsigned long long>(e.frame), e.event < 3 ? kEvents[e.event] : "?",
                              static_cast<int>(e.channel), e.address, e.s);
    });
}

// I_flag at 1 means the 6502 is masking IRQs; disable_render_irq is the switch that the command of
// that name flips.
void irq_state(int id) {
    debug_server_send_fmt("{\"id\":%d,\"I_flag\":%d,\"disable_render_irq\":%d,\"vblank_depth\":%d,\"frame\":%llu}",
                          id, g_cpu.I, g_disable_render_irq, runtime_get_vblank_depth(),
                          static_cast<unsigned long long>(g_frame_count));
}

// The "path" value of the request: the quoted text after the key (blanks and colons
// skipped), at most 255 characters taken; `out` holds 257, so that a longer value shows as
// one of 256. 0 when the key is absent or its value not quoted.
int shot_name(const char* line, char* out) {
    // A plain text search, not a JSON parse: the first "path" in quotes anywhere in the line is
    // taken as the key.
    const char* p = std::strstr(line, "\"path\"");
    if (!p) return 0;
    // Six is the length of the key with both its quotes.
    p += 6;
    while (*p == ' ' || *p == ':') ++p;
    if (*p != '"') return 0;
    ++p;
    // The count ends at the first quote or at the end of the line, so a missing closing quote
    // still gives a name. Escapes are not decoded: a backslash is copied like any other character.
    size_t n = 0;
    while (p[n] && p[n] != '"' && n <= kDebugShotNameMax) ++n;
    std::memcpy(out, p, n);
    out[n] = '\0';
    return 1;
}

// Sends exactly one reply on each way out: the refusal, the write error, or the path and frame of
// the written picture.
void screenshot(int id, const char* line) {
    // Any local process can reach the debug port: a name it sends is only ever a picture
    // under the screenshot directory. Without one the default name is used.
    char name[kDebugShotNameMax + 2];
    // The 16 bytes beyond the longest accepted name hold the eight characters of kShotDir and the
    // terminator.
    char path[kDebugShotNameMax + 16];
    if (!shot_name(line, name)) {
        // The default is a constant and skips the refusal check. That check is also what is handed
        // the path buffer to fill, so this branch has to build the path itself.
        std::snprintf(name, sizeof name, "%s", kDefaultShotName);
        std::snprintf(path, sizeof path, "%s%s", kShotDir, kDefaultShotName);
    } else if (const char* refused = debug_screenshot_refusal(name, kShotDir, path, sizeof path)) {
        // A non-null result is the reason for the refusal; it becomes the error text, and no
        // picture is written.
        send_error(id, refused);
        return;
    }
    // The file is written from the base directory and the name; path serves only the text of the
    // replies.
    if (!runner_screenshot_in(kShotBase, name, "[debug]")) {
        // The fixed words take 27 characters, so 32 more than the path buffer holds the longest
        // message.
        char why[sizeof path + 32];
        std::snprintf(why, sizeof why, "cannot write screenshot to %s", path);
        send_error(id, why);
        return;
    }
    // Six bytes for each path character, as in kNameEsc, so a path full of escapes still fits.
    char esc[sizeof path * 6];
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"path\":\"%s\",\"frame\":%llu}", id,
                          json_escape(path, esc, sizeof esc), static_cast<unsigned long long>(g_frame_count));
}

}  // namespace

// Returns 1 when the command was one of these and has been answered, even if the answer was an
// error, and 0 when nothing was sent, so that the caller can look elsewhere.
int game_debug_command(const char* command, int id, const char* line) {
    if (!command) return 0;
    struct Row {
        const char* name;
        void (*answer)(int id);
    };
    // A new command that needs only the request id is one more row here. Names are matched whole
    // and with case, and the first match wins.
    static const Row kRows[] = {
        {"dispatch_miss_last", dispatch_miss_last},
        {"brv_state", brv_state},
        {"sched_state", sched_state},
        {"sched_stack", sched_stack},
        {"coroutine_info", coroutine_info},
        {"mirror_debug", mirror_debug},
        {"a000_trace", a000_trace},
        {"bail_trace", bail_trace_list},
        {"ppu_t_state", ppu_t_state},
        {"last_sync", last_sync},
        {"disable_render_irq", disable_render_irq},
        {"irq_scanlines", irq_scanlines},
        {"scroll_trace", scroll_trace},
        {"chr_trace", chr_trace},
        {"mapper_state", mapper_state},
        {"sched_trace", sched_trace},
        {"irq_state", irq_state},
    };
    for (const Row& r : kRows) {
        if (std::strcmp(command, r.name) == 0) {
            r.answer(id);
            return 1;
        }
    }
    // Kept out of the table because it also reads the request line, which the table's functions do
    // not receive.
    if (std::strcmp(command, "screenshot") == 0) {
        // A null line becomes an empty one, in which shot_name finds no key, so the default name
        // is used.
        screenshot(id, line ? line : "");
        return 1;
    }
    return 0;
}
