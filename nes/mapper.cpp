// Cartridge mappers: MMC3, MMC1, GxROM and NROM behind CPU writes to $8000-$FFFF.
//
// PRG banking only moves the four 8 KB page pointers the bus reads; the 16 KB windows that
// tools and the DMC ask for are assembled from those pages on demand. CHR banking copies
// the selected banks into pattern memory, as the renderer reads that memory directly.
#include "nes/mapper.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/shadow_stack.h"
#include "runtime/written.h"
#include "util/safe_file.h"

// Turns bank register writes into state the bus and renderer can read directly. mapper_write hands
// each write to the handler for s_type, which stores the register and, where banking changes, runs
// an apply step that sets g_prg_pages or copies CHR into g_chr_ram. For MMC3 the registers are the
// source and g_current_bank is derived from R6; for the other types g_current_bank is the source
// of the PRG pages. mapper_init must run before mapper_init_chr, because it sets the type and
// drops the CHR pointer. Save states restore the registers and then derive the pages again.
static_assert(std::endian::native == std::endian::little,
              "MapperState is stored byte for byte as a little-endian record");

namespace {

constexpr size_t kPage = 0x2000;     // 8 KB
constexpr size_t kWindow = 0x4000;   // 16 KB
constexpr size_t kChrBank = 0x2000;  // 8 KB of pattern memory

int s_type;
// Borrowed from the caller: g_prg_pages points into this image, so it has to stay in memory for as
// long as the mapper is in use.
const uint8_t* s_prg;
int s_prg16, s_prg8;
const uint8_t* s_chr;
int s_chr8;
int s_mirroring;
// Register byte -> 8 KB PRG bank and 1 KB CHR bank, wrapped to the bank counts (the
// register writes stay free of divisions).
uint8_t s_prg8_of_reg[256];
uint16_t s_chr1k_of_reg[256];

// MMC1 serial port and registers.
uint8_t s_mmc1_shift = 0x10;
int s_mmc1_count;
// 0x1C sets bits 2-3 (PRG mode 3) and bit 4 (two separate 4 KB CHR banks).
uint8_t s_mmc1_control = 0x1C;
uint8_t s_mmc1_chr0, s_mmc1_chr1, s_mmc1_prg;

// MMC3 registers.
uint8_t s_mmc3_select;
uint8_t s_mmc3_regs[8];
uint8_t s_mmc3_irq_latch, s_mmc3_irq_counter;
int s_mmc3_irq_reload, s_mmc3_irq_enable;

// 16 KB windows assembled on demand when their two pages are not adjacent in PRG,
// with the pages they were last assembled from.
uint8_t s_mmc3_prg_low[kWindow];
uint8_t s_mmc3_prg_high[kWindow];
const uint8_t* s_low_src[2];
const uint8_t* s_high_src[2];

// Holds the two register bits before wrapping, to be compared with the next write.
int s_gxrom_chr_bank;

void (*s_chr_callback)(uint8_t*, int, void*);
void* s_chr_callback_ctx;

// CSV trace and the debug rings.
FILE* s_trace;
int s_trace_lines;
int s_a000_writes;
uint8_t s_a000_last_value;
uint64_t s_a000_last_frame;
A000TraceEntry s_a000_trace[kMapperA000TraceSize];
int s_a000_trace_count, s_a000_trace_head;
ChrTraceEntry s_chr_trace[kMapperChrTraceSize];
int s_chr_trace_count, s_chr_trace_head;

bool has_prg() { return s_prg && s_prg8 > 0; }
bool has_chr() { return s_chr && s_chr8 > 0; }

// v modulo n in 0..n-1 (0 when there are no banks).
int wrap(int v, int n) {
    // Also keeps the modulo below from dividing by zero.
    if (n <= 0) return 0;
    int r = v % n;
    // C++ remainders take the sign of v: for v = -2 and n = 8, r is -2 and the result is 6.
    return r < 0 ? r + n : r;
}

// Has to run again whenever s_prg8 or s_chr8 changes, or the register writes would pick banks by
// the old counts. With 32 PRG pages, register value 0x3F maps to page 31.
void build_wrap_tables() {
    for (int v = 0; v < 256; ++v) {
        s_prg8_of_reg[v] = static_cast<uint8_t>(wrap(v, s_prg8));
        s_chr1k_of_reg[v] = static_cast<uint16_t>(wrap(v, s_chr8 * 8));
    }
}

unsigned long long frame() { return static_cast<unsigned long long>(g_frame_count); }

// Callers test tracing() first so that the untraced path formats nothing.
bool tracing() { return s_trace && s_trace_lines < kMapperTraceMaxLines; }

__attribute__((format(printf, 1, 2))) void trace_line(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(s_trace, fmt, ap);
    va_end(ap);
    // Flushing each line keeps the trace on disk up to date if the program stops abruptly.
    std::fflush(s_trace);
    s_trace_lines += 1;
}

// Runs after the banks are in place, so the callback sees the finished pattern memory and may edit
// it. Without a callback the marks made by load_chr are enough.
void chr_changed() {
    if (!s_chr_callback) return;
    s_chr_callback(g_chr_ram, static_cast<int>(sizeof g_chr_ram), s_chr_callback_ctx);
    runtime_mark_chr_written(0, sizeof g_chr_ram);  // the callback may have rewritten any of it
}

// Pattern memory bytes [dst, dst + size) := CHR ROM bytes from `bank_offset` on. A bank that
// is already in place is left as it is, so that only real changes are marked as written.
void load_chr(size_t dst, size_t bank_offset, size_t size) {
    // There is no bounds check here: callers pass offsets built from wrapped bank numbers.
    const uint8_t* src = s_chr + bank_offset;
    // If a callback has altered these bytes the comparison fails, so the ROM contents come back
    // before the callback runs again.
    if (std::memcmp(g_chr_ram + dst, src, size) == 0) return;
    std::memcpy(g_chr_ram + dst, src, size);
    runtime_mark_chr_written(dst, size);
}

const uint8_t* prg_page(int bank8) { return s_prg + static_cast<size_t>(bank8) * kPage; }

// Both arguments must already lie in 0 to s_prg16 - 1. Bank 3, for example, becomes pages 6 and 7.
void set_windows_16k(int low16, int high16) {
    g_prg_pages[0] = prg_page(low16 * 2);
    g_prg_pages[1] = prg_page(low16 * 2 + 1);
    g_prg_pages[2] = prg_page(high16 * 2);
    g_prg_pages[3] = prg_page(high16 * 2 + 1);
}

// Sets all four pages from R6, R7 and the mode bit. With 32 pages, R6 = 12 and R7 = 5, mode 0
// gives pages 12, 5, 30, 31 and mode 1 gives 30, 5, 12, 31; the last page stays put in both.
void mmc3_apply_prg() {
    if (!has_prg()) return;
    const int n = s_prg8;
    const int r6 = s_prg8_of_reg[s_mmc3_regs[6]];
    const int r7 = s_prg8_of_reg[s_mmc3_regs[7]];
    const int second_last = n > 2 ? n - 2 : 0;
    const int mode = (s_mmc3_select >> 6) & 1;
    g_prg_pages[0] = prg_page(mode ? second_last : r6);
    g_prg_pages[1] = prg_page(r7);
    g_prg_pages[2] = prg_page(mode ? r6 : second_last);
    g_prg_pages[3] = prg_page(n - 1);
    // The globals describe 8 KB pages in 16 KB terms: R6 = 13 gives bank 6 with the odd flag set,
    // meaning the upper half of that bank.
    g_current_bank = r6 >> 1;
    g_mmc3_r6_odd = r6 & 1;
    g_mmc3_r7_even = (r7 & 1) ? 0 : 1;
    g_mmc3_bank_a000 = r7 >> 1;
    if (tracing()) trace_line("MMC3_PRG,R6=%d,R7=%d,mode=%d,F=%llu\n", r6, r7, mode, frame());
}

// A write of R6 or R7 alone moves only the page that register maps and its bookkeeping;
// the other pages already agree with mmc3_apply_prg.
void mmc3_write_prg_reg(int index, uint8_t value) {
    // Stored unwrapped, so that a save state keeps the byte the program wrote; the table wraps it
    // at use.
    s_mmc3_regs[index] = value;
    if (!has_prg()) return;
    const int bank = s_prg8_of_reg[value];
    const int mode = (s_mmc3_select >> 6) & 1;
    if (index == 6) {
        // R6 maps $8000 in mode 0 and $C000 in mode 1, while R7 stays at $A000 in both.
        g_prg_pages[mode ? 2 : 0] = prg_page(bank);
        g_current_bank = bank >> 1;
        g_mmc3_r6_odd = bank & 1;
    } else {
        g_prg_pages[1] = prg_page(bank);
        g_mmc3_r7_even = (bank & 1) ? 0 : 1;
        g_mmc3_bank_a000 = bank >> 1;
    }
    if (tracing())
        trace_line("MMC3_PRG,R6=%d,R7=%d,mode=%d,F=%llu\n", s_prg8_of_reg[s_mmc3_regs[6]],
                   s_prg8_of_reg[s_mmc3_regs[7]], mode, frame());
}

void mmc3_apply_chr() {
    if (!has_chr()) return;
    auto copy = [](size_t dst, int bank1k, size_t size) { load_chr(dst, static_cast<size_t>(bank1k) * 0x400, size); };
    // R0 and R1 select 2 KB, so the low bit is dropped: a value of 5 loads the 1 KB banks 4 and 5.
    // The bank count is a multiple of 8, so wrapping keeps the number even and the pair inside the
    // ROM.
    const int b0 = s_chr1k_of_reg[s_mmc3_regs[0] & 0xFE];
    const int b1 = s_chr1k_of_reg[s_mmc3_regs[1] & 0xFE];
    int b[4];
    for (int i = 0; i < 4; ++i) b[i] = s_chr1k_of_reg[s_mmc3_regs[2 + i]];
    const size_t two_kb = (s_mmc3_select & 0x80) ? 0x1000 : 0x0000;
    // The XOR picks the other 4 KB half, so the 2 KB and 1 KB banks never overlap.
    const size_t one_kb = two_kb ^ 0x1000;
    copy(two_kb, b0, 0x800);
    copy(two_kb + 0x800, b1, 0x800);
    for (int i = 0; i < 4; ++i) copy(one_kb + 0x400 * i, b[i], 0x400);

    // Every application is logged, including those from mapper_init_chr and mapper_set_state, even
    // when load_chr finds nothing to copy.
    ChrTraceEntry& e = s_chr_trace[s_chr_trace_head];
    e.frame = g_frame_count;
    std::memcpy(e.r0_r3, s_mmc3_regs, 4);
    std::memcpy(e.r4_r5, s_mmc3_regs + 4, 2);
    e.bank_select = s_mmc3_select;
    // Keeps the pointer, not a copy of the text, so the name has to outlive the ring entry.
    e.func = g_last_trelk_func;
    s_chr_trace_head = (s_chr_trace_head + 1) % kMapperChrTraceSize;
    // The count stops at the ring size; from then on the head is also the oldest entry.
    if (s_chr_trace_count < kMapperChrTraceSize) s_chr_trace_count += 1;

    chr_changed();
}

void mmc3_write(uint16_t addr, uint8_t value) {
    // Keeps the top three address bits and bit 0, so each register repeats through its 8 KB range:
    // $9FFF acts as $8001.
    switch (addr & 0xE001) {
    case 0x8000: {
        // Banks are applied again only if a layout bit flips. Going from 0x06 to 0x46 changes bit
        // 6 and moves the PRG pages; a change in the low three bits just selects the register for
        // the next $8001 write.
        const uint8_t changed = s_mmc3_select ^ value;
        s_mmc3_select = value;
        if (changed & 0x40) mmc3_apply_prg();
        if (changed & 0x80) mmc3_apply_chr();
        break;
    }
    case 0x8001: {
        const int index = s_mmc3_select & 7;
        if (index >= 6) {
            mmc3_write_prg_reg(index, value);
        } else {
            s_mmc3_regs[index] = value;
            mmc3_apply_chr();
        }
        break;
    }
    case 0xA000: {
        s_mirroring = (value & 1) ? kMirrorHorizontal : kMirrorVertical;
        s_a000_writes += 1;
        s_a000_last_value = value;
        s_a000_last_frame = g_frame_count;
        s_a000_trace[s_a000_trace_head] = A000TraceEntry{g_frame_count, value, g_last_trelk_func};
        s_a000_trace_head = (s_a000_trace_head + 1) % kMapperA000TraceSize;
        if (s_a000_trace_count < kMapperA000TraceSize) s_a000_trace_count += 1;
        break;
    }
    case 0xA001:
        break;  // PRG RAM protect: not modelled
    case 0xC000:
        s_mmc3_irq_latch = value;
        break;
    case 0xC001:
        // The latch is not copied here; the next mapper_clock_scanline does that, so a latch
        // written in between still counts.
        s_mmc3_irq_reload = 1;
        s_mmc3_irq_counter = 0;
        break;
    case 0xE000:
        s_mmc3_irq_enable = 0;
        break;
    case 0xE001:
        s_mmc3_irq_enable = 1;
        break;
    }
}

// PRG windows of every type but MMC3, which are derived from g_current_bank.
void refresh_windows() {
    if (!has_prg()) {
        // Null pages tell mapper_peek_prg and window_16k that there is nothing to read.
        for (auto& p : g_prg_pages) p = nullptr;
        return;
    }
    switch (s_type) {
    case 0:
        // With a single 16 KB bank both windows show that same bank.
        set_windows_16k(0, s_prg16 - 1);
        break;
    case 66:
        set_windows_16k(wrap(g_current_bank, s_prg16), wrap(g_current_bank + 1, s_prg16));
        break;
    default:
        set_windows_16k(wrap(g_current_bank, s_prg16), s_prg16 - 1);
        break;
    }
}

void mmc1_apply_chr() {
    if (!has_chr()) return;
    if (s_mmc1_control & 0x10) {
        // Counts 4 KB banks. A value of 5 starts at 0x5000 in this mode; in the 8 KB mode below
        // its low bit is dropped, giving bank 2 at 0x4000.
        const int n4 = s_chr8 * 2;
        load_chr(0, static_cast<size_t>(wrap(s_mmc1_chr0, n4)) * 0x1000, 0x1000);
        load_chr(0x1000, static_cast<size_t>(wrap(s_mmc1_chr1, n4)) * 0x1000, 0x1000);
    } else {
        load_chr(0, static_cast<size_t>(wrap(s_mmc1_chr0 >> 1, s_chr8)) * kChrBank, kChrBank);
    }
    chr_changed();
}

void mmc1_apply_prg() {
    const int mode = (s_mmc1_control >> 2) & 3;
    int bank = mode <= 1 ? (s_mmc1_prg & 0x0E) : mode == 2 ? 0 : (s_mmc1_prg & 0x0F);
    bank = wrap(bank, s_prg16);
    if (bank != g_current_bank) {
        g_current_bank = bank;
        if (tracing()) trace_line("BANK_SWITCH,bank=%d,PC=?,F=%llu\n", bank, frame());
    }
    s_mirroring = s_mmc1_control & 3;
    refresh_windows();
}

void mmc1_write(uint16_t addr, uint8_t value) {
    // Bit 7 abandons a partly sent value, so the next write counts as the first of five.
    if (value & 0x80) {
        s_mmc1_shift = 0x10;
        s_mmc1_count = 0;
        s_mmc1_control |= 0x0C;
        return;
    }
    // Bits arrive lowest first, each entering at bit 4 and pushing the earlier ones down. Sending
    // 6 as 0, 1, 1, 0, 0 takes the register through 0x08, 0x14, 0x1A, 0x0D and 0x06; the starting
    // 0x10 has dropped out by the fifth write.
    s_mmc1_shift = static_cast<uint8_t>((s_mmc1_shift >> 1) | ((value & 1) << 4));
    s_mmc1_count += 1;
    if (s_mmc1_count < 5) return;
    const uint8_t reg = s_mmc1_shift & 0x1F;
    // The address of the fifth write alone chooses the register; those of the first four are
    // ignored.
    if (addr < 0xA000) {
        s_mmc1_control = reg;
        mmc1_apply_chr();
    } else if (addr < 0xC000) {
        s_mmc1_chr0 = reg;
        mmc1_apply_chr();
    } else if (addr < 0xE000) {
        s_mmc1_chr1 = reg;
        mmc1_apply_chr();
    } else {
        s_mmc1_prg = reg;
        mmc1_apply_prg();
    }
    s_mmc1_shift = 0x10;
    s_mmc1_count = 0;
}

void gxrom_write(uint8_t value) {
    // Bits 4-5 select 32 KB of PRG and bits 0-1 select 8 KB of CHR. With enough banks, 0x21 maps
    // 16 KB banks 4 and 5 and CHR bank 1.
    const int bank32 = (value >> 4) & 3;
    const int bank16 = wrap(bank32 * 2, s_prg16);
    if (bank16 != g_current_bank) {
        g_current_bank = bank16;
        refresh_windows();
        if (tracing())
            trace_line("GXROM_PRG,bank32k=%d,bank16k=%d,F=%llu\n", bank32, bank16, frame());
    }
    const int c = value & 3;
    if (c != s_gxrom_chr_bank && has_chr()) {
        s_gxrom_chr_bank = c;
        load_chr(0, static_cast<size_t>(wrap(c, s_chr8)) * kChrBank, kChrBank);
        if (tracing()) trace_line("GXROM_CHR,bank=%d,F=%llu\n", c, frame());
        chr_changed();
    }
}

// A 16 KB window made of pages `first` and `first + 1`: straight into PRG when they are
// adjacent there, else assembled in `buf` (again only when the pages have moved).
const uint8_t* window_16k(int first, uint8_t* buf, const uint8_t** src) {
    const uint8_t* a = g_prg_pages[first];
    const uint8_t* b = g_prg_pages[first + 1];
    if (!has_prg() || !a || !b) return nullptr;
    // Adjacent pages need no copy, so the result points into the PRG image itself.
    if (b == a + kPage) return a;
    // Comparing the page addresses is enough to detect a bank change, since PRG contents are not
    // modified here.
    if (src[0] != a || src[1] != b) {
        std::memcpy(buf, a, kPage);
        std::memcpy(buf + kPage, b, kPage);
        src[0] = a;
        src[1] = b;
    }
    return buf;
}

}  // namespace

void mapper_init(const uint8_t* prg, int prg_banks_16k, int mapper_number, int mirroring_flag) {
    // Allows a second call: the old trace is closed before a new one is opened.
    if (s_trace) std::fclose(s_trace);
    s_trace = nullptr;
    s_trace_lines = 0;

    s_type = mapper_number;
    s_prg = prg;
    s_prg16 = prg_banks_16k > 0 ? prg_banks_16k : 0;
    s_prg8 = s_prg16 * 2;
    // Leaves the mapper without CHR until mapper_init_chr is called; CHR applications before that
    // do nothing.
    s_chr = nullptr;
    s_chr8 = 0;
    build_wrap_tables();
    s_mirroring = mirroring_flag == 1 ? kMirrorVertical : kMirrorHorizontal;

    s_mmc1_shift = 0x10;
    s_mmc1_control = 0x1C;
    s_mmc1_count = 0;
    s_mmc1_chr0 = s_mmc1_chr1 = s_mmc1_prg = 0;

    s_mmc3_select = 0;
    std::memset(s_mmc3_regs, 0, sizeof s_mmc3_regs);
    s_mmc3_irq_latch = s_mmc3_irq_counter = 0;
    s_mmc3_irq_reload = s_mmc3_irq_enable = 0;
    s_gxrom_chr_bank = 0;

    g_current_bank = 0;
    g_mmc3_r6_odd = g_mmc3_r7_even = g_mmc3_bank_a000 = 0;
    for (auto& p : g_prg_pages) p = nullptr;
    // Forgets the assembled windows. A new PRG image loaded at the same address would otherwise
    // match the remembered pages and return the old bytes.
    s_low_src[0] = s_low_src[1] = s_high_src[0] = s_high_src[1] = nullptr;

    s_a000_writes = 0;
    s_a000_last_value = 0;
    s_a000_last_frame = 0;
    s_a000_trace_count = s_a000_trace_head = 0;
    s_chr_trace_count = s_chr_trace_head = 0;

    // Starts GxROM on its last full 32 KB: 8 banks give 6, so banks 6 and 7 are visible. With one
    // bank, -2 wraps to 0.
    if (s_type == 66) g_current_bank = wrap((s_prg16 & ~1) - 2, s_prg16);
    if (s_type == 4) mmc3_apply_prg();
    else refresh_windows();

    // Opened after the first PRG setup, so the initial banks do not appear as events. A null
    // result just turns tracing off.
    s_trace = safe_file_open("C:/temp", "mapper_trace.csv", SafeOpen::kTruncate, "[Mapper]");
    if (s_trace) {
        std::fputs("EVENT,bank,PC,FRAME\n", s_trace);
        std::fflush(s_trace);
    }
    std::printf("[Mapper] Init: %d PRG banks, Mapper %d\n", prg_banks_16k, mapper_number);
}

void mapper_init_chr(const uint8_t* chr, int chr_banks_8k) {
    s_chr = chr;
    s_chr8 = chr_banks_8k > 0 ? chr_banks_8k : 0;
    // The 1 KB CHR table depends on the count set just above, so it must be rebuilt before any
    // bank is applied.
    build_wrap_tables();
    if (!has_chr()) return;
    switch (s_type) {
    case 1:
        mmc1_apply_chr();
        std::printf("[Mapper] CHR ROM: %d x 8KB banks, initial bank switching applied\n", s_chr8);
        break;
    case 4:
        mmc3_apply_chr();
        std::printf("[Mapper] CHR ROM: %d x 8KB banks (MMC3), initial bank switching applied\n",
                    s_chr8);
        break;
    case 66:
        // Matches the bank number 0 left by mapper_init, which lets gxrom_write skip a first write
        // that selects bank 0.
        load_chr(0, 0, kChrBank);
        std::printf("[Mapper] CHR ROM: %d x 8KB banks (GxROM), initial bank 0 loaded\n", s_chr8);
        chr_changed();
        break;
    default:
        break;  // NROM: the loader copies the first 8 KB itself
    }
}

void mapper_write(uint16_t addr, uint8_t value) {
    if (addr < 0x8000) return;
    switch (s_type) {
    case 4: mmc3_write(addr, value); break;
    case 1: mmc1_write(addr, value); break;
    case 66: gxrom_write(value); break;
    default: break;
    }
}

// Clocks the MMC3 counter once and returns 1 when the interrupt is due. After a reload request
// with a latch of 3, successive calls leave 3, 2, 1, 0, so the fourth one fires if enabled, and
// the cycle repeats every four calls. No pending flag is kept, so the caller must act on the
// result at once.
int mapper_clock_scanline() {
    if (s_type != 4) return 0;
    if (s_mmc3_irq_reload == 0 && s_mmc3_irq_counter != 0) {
        s_mmc3_irq_counter -= 1;
    } else {
        s_mmc3_irq_counter = s_mmc3_irq_latch;
        s_mmc3_irq_reload = 0;
    }
    return (s_mmc3_irq_counter == 0 && s_mmc3_irq_enable == 1) ? 1 : 0;
}

const uint8_t* mapper_get_switchable_bank() { return window_16k(0, s_mmc3_prg_low, s_low_src); }
const uint8_t* mapper_get_fixed_bank() { return window_16k(2, s_mmc3_prg_high, s_high_src); }

uint8_t mapper_peek_prg(uint16_t addr) {
    if (addr < 0x8000 || !has_prg()) return 0;
    // Each page covers 8 KB, so the top bits give the slot and the low 13 bits the offset: $A123
    // reads page 1 at 0x0123.
    const uint8_t* page = g_prg_pages[(addr - 0x8000) >> 13];
    return page ? page[addr & 0x1FFF] : 0;
}

int mapper_get_mirroring() { return s_mirroring; }
int mapper_get_type() { return s_type; }

void mapper_set_bank(int bank) {
    // Without PRG there is no range to wrap to, so the number is stored as given.
    g_current_bank = s_prg16 > 0 ? wrap(bank, s_prg16) : bank;
    // MMC3 pages follow R6 and R7, so for that type only the bank number changes, until the next
    // R6 write or PRG application replaces it.
    if (s_type != 4) refresh_windows();
}

void mapper_get_mmc3_chr_regs(uint8_t* regs6, uint8_t* bank_select) {
    // Copies R0-R5, so the buffer needs room for six bytes.
    if (regs6) std::memcpy(regs6, s_mmc3_regs, 6);
    if (bank_select) *bank_select = s_mmc3_select;
}

// Padding bytes keep whatever the caller had there, so clear the record first if its bytes are to
// be compared.
void mapper_get_state(MapperState* out) {
    if (!out) return;
    out->type = s_type;
    out->mmc1_shift = s_mmc1_shift;
    out->mmc1_shift_count = s_mmc1_count;
    out->mmc1_control = s_mmc1_control;
    out->mmc1_chr0 = s_mmc1_chr0;
    out->mmc1_chr1 = s_mmc1_chr1;
    out->mmc1_prg = s_mmc1_prg;
    out->current_bank = g_current_bank;
    out->mirroring = s_mirroring;
    out->mmc3_bank_select = s_mmc3_select;
    std::memcpy(out->mmc3_regs, s_mmc3_regs, sizeof s_mmc3_regs);
    out->mmc3_irq_latch = s_mmc3_irq_latch;
    out->mmc3_irq_counter = s_mmc3_irq_counter;
    out->mmc3_irq_reload = s_mmc3_irq_reload;
    out->mmc3_irq_enable = s_mmc3_irq_enable;
}

// Copies without range checks; mapper_state_valid is the test to run beforehand.
void mapper_set_state(const MapperState* in) {
    if (!in) return;
    s_type = in->type;
    s_mmc1_shift = in->mmc1_shift;
    s_mmc1_count = in->mmc1_shift_count;
    s_mmc1_control = in->mmc1_control;
    s_mmc1_chr0 = in->mmc1_chr0;
    s_mmc1_chr1 = in->mmc1_chr1;
    s_mmc1_prg = in->mmc1_prg;
    g_current_bank = in->current_bank;
    s_mirroring = in->mirroring;
    s_mmc3_select = in->mmc3_bank_select;
    std::memcpy(s_mmc3_regs, in->mmc3_regs, sizeof s_mmc3_regs);
    s_mmc3_irq_latch = in->mmc3_irq_latch;
    s_mmc3_irq_counter = in->mmc3_irq_counter;
    s_mmc3_irq_reload = in->mmc3_irq_reload;
    s_mmc3_irq_enable = in->mmc3_irq_enable;
    if (s_type == 4) {
        // With PRG present this derives g_current_bank again from R6, replacing the value copied
        // from the record.
        mmc3_apply_prg();
        mmc3_apply_chr();
    } else {
        // Other types read their windows from g_current_bank: only the pointers follow.
        refresh_windows();
    }
}

int mapper_state_valid(const MapperState* in) {
    if (!in) return 0;
    // mapper_set_state takes over the type, so a record from another mapper would switch the
    // handler used for this cartridge.
    if (in->type != s_type) return 0;
    if (in->mirroring < 0 || in->mirroring > 3) return 0;
    if (s_prg16 > 0 ? (in->current_bank < 0 || in->current_bank >= s_prg16) : in->current_bank != 0)
        return 0;
    // MMC1 registers are five bits wide and the serial count never reaches 5.
    if (in->mmc1_shift > 0x1F || in->mmc1_control > 0x1F || in->mmc1_chr0 > 0x1F ||
        in->mmc1_chr1 > 0x1F || in->mmc1_prg > 0x1F)
        return 0;
    if (in->mmc1_shift_count < 0 || in->mmc1_shift_count > 4) return 0;
    // MMC3 bank registers hold whole bytes and wrap at use; the flags are 0 or 1.
    if ((in->mmc3_irq_reload != 0 && in->mmc3_irq_reload != 1) ||
        (in->mmc3_irq_enable != 0 && in->mmc3_irq_enable != 1))
        return 0;
    return 1;
}

// mapper_init leaves the callback registered. Set it before mapper_init_chr if it should also see
// the first MMC1, MMC3 or GxROM load; null removes it.
void mapper_set_chr_callback(void (*fn)(uint8_t* chr, int size, void* ctx), void* ctx) {
    s_chr_callback = fn;
    s_chr_callback_ctx = ctx;
}

// The count covers all $A000 writes since mapper_init and may exceed the ring size.
void mapper_get_a000_debug(int* count, uint8_t* last_value, uint64_t* last_frame) {
    if (count) *count = s_a000_writes;
    if (last_value) *last_value = s_a000_last_value;
    if (last_frame) *last_frame = s_a000_last_frame;
}

// The oldest entry is at (head - count + size) % size: slot 0 until the ring fills, then head
// itself.
void mapper_get_a000_trace(int* count, int* head) {
    if (count) *count = s_a000_trace_count;
    if (head) *head = s_a000_trace_head;
}

const A000TraceEntry* mapper_get_a000_trace_buf() { return s_a000_trace; }

void mapper_get_chr_trace(int* count, int* head) {
    if (count) *count = s_chr_trace_count;
    if (head) *head = s_chr_trace_head;
}

// This is the live ring, not a copy: later bank applications overwrite its entries.
const ChrTraceEntry* mapper_get_chr_trace_buf() { return s_chr_trace; }
