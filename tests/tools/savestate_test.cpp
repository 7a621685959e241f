// Save-state files: byte layout, round trip, refused loads and failed saves.
#include "tools/savestate.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "tests/support/fifo.h"
#include "tests/support/files.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {




uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A cartridge with CHR RAM (so pattern memory is the file's) and a marker byte at the
// start of every 8 KB PRG bank, to see which bank a window shows.
CartridgeBuilder marked_cart(bool chr_ram) {
    CartridgeBuilder cart;
    if (chr_ram) cart.chr_banks_8k(0);
    for (int bank = 0; bank < 32; ++bank) cart.put(bank, 0x8000, {static_cast<uint8_t>(0xB0 + bank)});
    return cart;
}

// Puts a recognisable value, derived from `seed`, into every field a state holds.
void fill_machine(uint8_t seed) {
    g_cpu = Cpu6502{static_cast<uint8_t>(seed), static_cast<uint8_t>(seed + 1),
                    static_cast<uint8_t>(seed + 2), static_cast<uint8_t>(0xF0 - seed), 0xA5,
                    1, static_cast<uint8_t>(seed & 1), 1, 0, static_cast<uint8_t>(~seed & 1), 1};
    for (int i = 0; i < 2048; ++i) g_ram[i] = static_cast<uint8_t>(i * 7 + seed);
    harness_tasks_wait();  // a state that can go on
    for (int i = 0; i < 8192; ++i) g_chr_ram[i] = static_cast<uint8_t>(i * 3 + seed);
    for (int i = 0; i < 256; ++i) g_ppu_oam[i] = static_cast<uint8_t>(i ^ seed);
    for (int i = 0; i < 32; ++i) g_ppu_pal[i] = static_cast<uint8_t>((i + seed) & 0x3F);
    for (int i = 0; i < 4096; ++i) g_ppu_nt[i] = static_cast<uint8_t>(i * 5 + seed);
    g_ppuctrl = static_cast<uint8_t>(0x90 + seed);
    g_ppumask = static_cast<uint8_t>(0x1E + seed);
    g_ppustatus = static_cast<uint8_t>(0x80 | seed);
    g_ppuscroll_x = static_cast<uint8_t>(0x12 + seed);
    g_ppuscroll_y = static_cast<uint8_t>(0x34 + seed);
    runtime_set_ppuaddr(static_cast<uint16_t>(0x2345 + seed));
    runtime_set_latch_state(seed & 1);
    // MMC3 registers through the bus: R0-R7, a final bank select, mirroring, IRQ.
    for (int r = 0; r < 8; ++r) {
        nes_write(0x8000, static_cast<uint8_t>(r));
        nes_write(0x8001, static_cast<uint8_t>(seed + 2 * r));
    }
    nes_write(0x8000, static_cast<uint8_t>(seed & 0x87));
    nes_write(0xA000, seed & 1);
    nes_write(0xC000, static_cast<uint8_t>(0x20 + seed));
    nes_write(0xC001, 0);
    mapper_clock_scanline();  // counter := latch, reload flag cleared
    nes_write(seed & 1 ? 0xE001 : 0xE000, 0);
    g_frame_count = 0x0102030405060700ULL + seed;
}

// Every byte a state covers, plus some it must leave alone.
struct Snapshot {
    std::vector<uint8_t> bytes;
    bool operator==(const Snapshot&) const = default;
};
Snapshot take_snapshot() {
    Snapshot s;
    auto add = [&](const void* p, size_t n) {
        auto b = static_cast<const uint8_t*>(p);
        s.bytes.insert(s.bytes.end(), b, b + n);
    };
    add(&g_cpu, sizeof g_cpu);
    add(g_ram, sizeof g_ram);
    add(g_chr_ram, sizeof g_chr_ram);
    add(g_ppu_oam, sizeof g_ppu_oam);
    add(g_ppu_pal, sizeof g_ppu_pal);
    add(g_ppu_nt, sizeof g_ppu_nt);
    uint8_t regs[] = {g_ppuctrl, g_ppumask, g_ppustatus, g_ppuscroll_x, g_ppuscroll_y, g_oamaddr};
    add(regs, sizeof regs);
    uint16_t addr = runtime_get_ppuaddr();
    add(&addr, sizeof addr);
    int latch = 0;
    runtime_get_latch_state(&latch, nullptr);
    add(&latch, sizeof latch);
    MapperState ms{};
    mapper_get_state(&ms);
    add(&ms, sizeof ms);
    add(&g_frame_count, sizeof g_frame_count);
    add(g_sram, sizeof g_sram);
    return s;
}

std::string stdout_of_last;  // filled by the capture helpers below

// Runs `fn` with both output streams captured; returns stderr, leaves stdout in stdout_of_last.
template <class Fn>
std::string capture(Fn fn) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    std::fflush(stdout);
    std::fflush(stderr);
    std::string err = testing::internal::GetCapturedStderr();
    stdout_of_last = testing::internal::GetCapturedStdout();
    return err;
}

}  // namespace

TEST(SaveState, FileHoldsEveryFieldAtItsOffset) {
    Machine m(marked_cart(true));
    TempDir dir;
    const std::string path = dir.file("layout.sav");
    fill_machine(0x11);
    ASSERT_EQ(savestate_save(path.c_str()), 1);

    const std::vector<uint8_t> f = read_bytes(path);
    ASSERT_EQ(f.size(), 14701u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "KTVQ");
    EXPECT_EQ(f[4], 1);
    const size_t r = 5;  // start of the record
    const uint8_t cpu[11] = {0x11, 0x12, 0x13, 0xDF, 0xA5, 1, 1, 1, 0, 0, 1};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(f[r + i], cpu[i]) << "cpu byte " << i;
    EXPECT_EQ(f[r + 11], g_ram[0]);
    EXPECT_EQ(f[r + 11 + 2047], g_ram[2047]);
    EXPECT_EQ(f[r + 2059], g_chr_ram[0]);
    EXPECT_EQ(f[r + 2059 + 8191], g_chr_ram[8191]);
    EXPECT_EQ(f[r + 10251], g_ppu_oam[0]);
    EXPECT_EQ(f[r + 10251 + 255], g_ppu_oam[255]);
    EXPECT_EQ(f[r + 10507], g_ppu_pal[0]);
    EXPECT_EQ(f[r + 10507 + 31], g_ppu_pal[31]);
    EXPECT_EQ(f[r + 10539], g_ppu_nt[0]);
    EXPECT_EQ(f[r + 10539 + 4095], g_ppu_nt[4095]);
    EXPECT_EQ(f[r + 14635], 0xA1);  // PPUCTRL
    EXPECT_EQ(f[r + 14636], 0x2F);  // PPUMASK
    EXPECT_EQ(f[r + 14637], 0x91);  // PPUSTATUS
    EXPECT_EQ(f[r + 14638], 0x23);  // scroll X
    EXPECT_EQ(f[r + 14639], 0x45);  // scroll Y
    EXPECT_EQ(f[r + 14640], 0x56);  // PPUADDR $2356, low byte first
    EXPECT_EQ(f[r + 14641], 0x23);
    EXPECT_EQ(f[r + 14642], 1);     // write latch, twice
    EXPECT_EQ(f[r + 14643], 1);

    const size_t mp = r + 14644;
    EXPECT_EQ(le32(f, mp + 0), 4u);  // MMC3
    EXPECT_EQ(f[mp + 4], 0x10);      // MMC1 shift register, in its reset state
    EXPECT_EQ(f[mp + 5] | f[mp + 6] | f[mp + 7], 0);
    EXPECT_EQ(le32(f, mp + 8), 0u);
    EXPECT_EQ(le32(f, mp + 16), static_cast<uint32_t>(g_current_bank));
    EXPECT_EQ(le32(f, mp + 20), 3u);       // $A000 bit 0 set: horizontal
    EXPECT_EQ(f[mp + 24], 0x01);           // bank select
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f[mp + 25 + i], 0x11 + 2 * i) << "R" << i;
    EXPECT_EQ(f[mp + 33], 0x31);           // IRQ latch
    EXPECT_EQ(f[mp + 34], 0x31);           // IRQ counter, reloaded from the latch
    EXPECT_EQ(f[mp + 35], 0);
    EXPECT_EQ(le32(f, mp + 36), 0u);       // reload flag
    EXPECT_EQ(le32(f, mp + 40), 1u);       // IRQ enabled
    const uint8_t frame[8] = {0x11, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f[r + 14688 + i], frame[i]) << "frame byte " << i;
}

TEST(SaveState, SaveThenLoadRestoresTheStateAndLeavesSramAlone) {
    Machine m(marked_cart(true));
    TempDir dir;
    const std::string path = dir.file("round.sav");
    fill_machine(0x21);
    std::memset(g_sram, 0x5A, sizeof g_sram);
    g_oamaddr = 0x44;
    const Snapshot saved = take_snapshot();
    const uint8_t bank_at_8000 = nes_read(0x8000);
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    EXPECT_EQ(stdout_of_last, "[SaveState] Saved to " + path + " (frame 72623859790382881)\n");

    fill_machine(0x46);  // a later machine: every field differs, frame count included
    ASSERT_NE(nes_read(0x8000), bank_at_8000);
    std::string err = capture([&] { ASSERT_EQ(savestate_load(path.c_str()), 1); });
    EXPECT_EQ(err, "");
    EXPECT_EQ(stdout_of_last, "[SaveState] Loaded from " + path + " (frame 72623859790382881)\n");

    EXPECT_EQ(take_snapshot(), saved);       // everything saved is back, SRAM and OAMADDR kept
    EXPECT_EQ(nes_read(0x8000), bank_at_8000);  // the PRG window follows the restored R6
}

TEST(SaveState, WithChrRomThePatternMemoryComesFromTheMapperBanks) {
    CartridgeBuilder cart;
    std::vector<uint8_t> chr(128 * 1024);
    for (size_t i = 0; i < chr.size(); ++i) chr[i] = static_cast<uint8_t>(i / 1024);
    cart.put_chr(0, chr);
    Machine m(cart);
    TempDir dir;
    const std::string path = dir.file("chrrom.sav");
    const std::vector<uint8_t> banks(g_chr_ram, g_chr_ram + 8192);
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    std::vector<uint8_t> f = read_bytes(path);
    std::memset(f.data() + 5 + 2059, 0xEE, 8192);  // the file claims other pattern bytes
    write_bytes(path, f);
    capture([&] { ASSERT_EQ(savestate_load(path.c_str()), 1); });
    EXPECT_EQ(std::vector<uint8_t>(g_chr_ram, g_chr_ram + 8192), banks);
}

TEST(SaveState, ExtraBytesAfterTheRecordAreIgnored) {
    Machine m(marked_cart(true));
    TempDir dir;
    const std::string path = dir.file("long.sav");
    fill_machine(0x31);
    const Snapshot saved = take_snapshot();
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    std::vector<uint8_t> f = read_bytes(path);
    f.insert(f.end(), 100, 0xCC);
    write_bytes(path, f);
    fill_machine(0x52);
    capture([&] { EXPECT_EQ(savestate_load(path.c_str()), 1); });
    EXPECT_EQ(take_snapshot(), saved);
}

struct BadFileCase {
    const char* name;
    void (*mutate)(std::vector<uint8_t>&);  // null: the file does not exist
    const char* message;                    // printf format taking the path
};

class SaveStateBadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(SaveStateBadFile, IsRefusedWithItsMessageAndChangesNothing) {
    const BadFileCase& c = GetParam();
    Machine m(marked_cart(true));
    TempDir dir;
    const std::string path = dir.file("bad.sav");
    fill_machine(0x13);
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    if (c.mutate) {
        std::vector<uint8_t> f = read_bytes(path);
        c.mutate(f);
        write_bytes(path, f);
    } else {
        fs::remove(path);
    }
    fill_machine(0x24);
    const Snapshot before = take_snapshot();
    std::string err = capture([&] { EXPECT_EQ(savestate_load(path.c_str()), 0); });
    char expected[512];
    std::snprintf(expected, sizeof expected, c.message, path.c_str());
    EXPECT_EQ(err, expected);
    EXPECT_EQ(stdout_of_last, "");
    EXPECT_EQ(take_snapshot(), before);
}

constexpr size_t kMapperAt = 5 + 14644;

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveStateBadFile,
    testing::Values(
        BadFileCase{"Missing", nullptr, "[SaveState] Cannot open: %s\n"},
        BadFileCase{"ThreeBytes", [](std::vector<uint8_t>& f) { f.resize(3); },
                    "[SaveState] Bad magic in %s\n"},
        BadFileCase{"WrongMagic", [](std::vector<uint8_t>& f) { f[0] = 'X'; },
                    "[SaveState] Bad magic in %s\n"},
        BadFileCase{"HeaderOnly", [](std::vector<uint8_t>& f) { f.resize(5); },
                    "[SaveState] Truncated data in %s\n"},
        BadFileCase{"HeaderOnlyVersion2",
                    [](std::vector<uint8_t>& f) {
                        f.resize(5);
                        f[4] = 2;
                    },
                    "[SaveState] Version mismatch in %s\n"},
        BadFileCase{"NoVersionByte", [](std::vector<uint8_t>& f) { f.resize(4); },
                    "[SaveState] Version mismatch in %s\n"},
        BadFileCase{"Version2", [](std::vector<uint8_t>& f) { f[4] = 2; },
                    "[SaveState] Version mismatch in %s\n"},
        BadFileCase{"OneByteShort", [](std::vector<uint8_t>& f) { f.pop_back(); },
                    "[SaveState] Truncated data in %s\n"},
        BadFileCase{"OtherMapper", [](std::vector<uint8_t>& f) { f[kMapperAt] = 1; },
                    "[SaveState] Mapper 1 does not match the cartridge's mapper 4 in %s\n"},
        BadFileCase{"MirroringOutOfRange", [](std::vector<uint8_t>& f) { f[kMapperAt + 20] = 4; },
                    "[SaveState] Mapper registers out of range in %s\n"},
        BadFileCase{"BankOutOfRange", [](std::vector<uint8_t>& f) { f[kMapperAt + 16] = 16; },
                    "[SaveState] Mapper registers out of range in %s\n"},
        BadFileCase{"NegativeBank", [](std::vector<uint8_t>& f) { f[kMapperAt + 19] = 0x80; },
                    "[SaveState] Mapper registers out of range in %s\n"},
        BadFileCase{"IrqEnableNotAFlag", [](std::vector<uint8_t>& f) { f[kMapperAt + 40] = 2; },
                    "[SaveState] Mapper registers out of range in %s\n"},
        BadFileCase{"IrqReloadNotAFlag", [](std::vector<uint8_t>& f) { f[kMapperAt + 37] = 1; },
                    "[SaveState] Mapper registers out of range in %s\n"},
        BadFileCase{"CarryNotAFlag", [](std::vector<uint8_t>& f) { f[5 + 10] = 2; },
                    "[SaveState] Flag byte not 0/1 in %s\n"},
        BadFileCase{"NegativeFlagNotAFlag", [](std::vector<uint8_t>& f) { f[5 + 5] = 0xFF; },
                    "[SaveState] Flag byte not 0/1 in %s\n"},
        BadFileCase{"LatchNotAFlag", [](std::vector<uint8_t>& f) { f[5 + 14642] = 2; },
                    "[SaveState] Flag byte not 0/1 in %s\n"},
        // Channel 0 running as the machine was saved: no stack holds where its task was.
        BadFileCase{"TaskRunning", [](std::vector<uint8_t>& f) { f[5 + 11 + channel_table + task_state] = 2; },
                    "[SaveState] Cannot continue %s: a task was running when it was saved\n"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// What stands at the name given to load (F7's quick save, --loadstate, a script's LOAD_STATE):
// a FIFO or a folder is refused at once with a message and the machine is left alone; a link
// to a saved state is the user's own and is loaded.
TEST(SaveState, LoadRefusesWhatIsNotARegularFileAndFollowsALink) {
    Machine m(marked_cart(true));
    TempDir dir;
    const std::string saved_path = dir.file("real.sav");
    fill_machine(0x15);
    const Snapshot saved = take_snapshot();
    capture([&] { ASSERT_EQ(savestate_save(saved_path.c_str()), 1); });
    const struct {
        const char* what;
        Planted kind;
    } cases[] = {{"fifo", Planted::kFifo}, {"folder", Planted::kFolder}, {"link to a saved state", Planted::kLink}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(c.what);
        const PlantedAt planted(c.kind, path, saved_path);
        ASSERT_TRUE(planted.made());
        fill_machine(0x26);
        const Snapshot before = take_snapshot();
        const std::string err = capture([&] { EXPECT_EQ(savestate_load(path.c_str()), c.kind == Planted::kLink ? 1 : 0); });
        if (c.kind == Planted::kLink) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(take_snapshot(), saved);
        } else {
            EXPECT_EQ(err, "[SaveState] Not reading " + path + ": it is not a plain file\n[SaveState] Cannot open: " +
                               path + "\n");
            EXPECT_EQ(stdout_of_last, "");
            EXPECT_EQ(take_snapshot(), before);
        }
    }
}

// Names of the entries of a directory, sorted (temporary files left behind show up here).
std::vector<std::string> entries_of(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveState, SaveIntoAMissingDirectoryFails) {
    Machine m;
    TempDir dir;
    const std::string path = dir.file("no/such/dir/q.sav");
    std::string err = capture([&] { EXPECT_EQ(savestate_save(path.c_str()), 0); });
    EXPECT_EQ(err, "[SaveState] Cannot open for write: " + path + "\n");
    EXPECT_FALSE(fs::exists(path));
}

TEST(SaveState, AFailedWriteKeepsThePreviousFile) {
    Machine m(marked_cart(true));
    TempDir dir;
    const std::string path = dir.file("keep.sav");
    fill_machine(0x15);
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    const std::vector<uint8_t> previous = read_bytes(path);

    // Files may grow to 1,000 bytes only: the record's write fails part-way.
    fill_machine(0x26);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = -1;
    std::string err = capture([&] { result = savestate_save(path.c_str()); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "[SaveState] Write failed: " + path + "\n");
    EXPECT_EQ(read_bytes(path), previous);
    EXPECT_EQ(entries_of(dir.path), std::vector<std::string>{"keep.sav"});  // no temporary left

    // With room again the same save replaces the file.
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    EXPECT_NE(read_bytes(path), previous);
    EXPECT_EQ(read_bytes(path).size(), 14701u);
}

TEST(SaveState, ATargetThatCannotBeReplacedIsReported) {
    Machine m;
    TempDir dir;
    const std::string path = dir.file("occupied");
    fs::create_directory(path);
    fs::create_directory(path + "/inside");  // a non-empty directory is never replaced
    std::string err = capture([&] { EXPECT_EQ(savestate_save(path.c_str()), 0); });
    EXPECT_EQ(err, "[SaveState] Cannot replace " + path + "\n");
    EXPECT_TRUE(fs::is_directory(path + "/inside"));
    EXPECT_EQ(entries_of(dir.path), std::vector<std::string>{"occupied"});
}

// The temporary file is always a new one: a link or a file planted under any name the save
// might pick is never written through, and the previous save stays as it was until the
// complete new one replaces it.
TEST(SaveState, APlantedLinkIsNeverFollowed) {
    Machine m;
    TempDir dir;
    const std::string path = dir.file("q.sav");
    const std::string victim = dir.file("victim.txt");
    std::ofstream(victim) << "precious";
    fill_machine(0x31);
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    const std::vector<uint8_t> first = read_bytes(path);
    for (const char* suffix : {".tmp", ".XXXXXX", ".tmp.XXXXXX"})
        fs::create_symlink(victim, path + suffix);

    fill_machine(0x42);
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(read_bytes(path).size(), 14701u);
    EXPECT_NE(read_bytes(path), first);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    for (const char* suffix : {".tmp", ".XXXXXX", ".tmp.XXXXXX"})
        EXPECT_TRUE(fs::is_symlink(path + suffix)) << suffix;
    EXPECT_EQ(entries_of(dir.path).size(), 5u);  // q.sav, the victim and the three links
}

// Inside a nested frame (a forced vblank inside an NMI that overran) the NMI it interrupted
// would run on over a machine put back there: a load asked for then is checked at once and
// takes effect whole at the top of the next frame callback that is not nested, and a save
// asked for then waits for a save point, as one asked for while a task runs.
int g_taken = 0;
uint64_t g_taken_before = 0;
std::string g_taken_name;
void note_taken(uint64_t before, const char* name) {
    g_taken += 1;
    g_taken_before = before;
    g_taken_name = name;
}

TEST(SaveState, LoadAndSaveAskedInsideANestedFrameTakeEffectAtTheNextFrame) {
    Machine m(marked_cart(true));
    TempDir dir;
    const std::string path = dir.file("n.sav"), later = dir.file("later.sav");
    fill_machine(0x31);
    capture([&] { ASSERT_EQ(savestate_save(path.c_str()), 1); });
    const Snapshot loaded = take_snapshot();
    fill_machine(0x42);
    const Snapshot before = take_snapshot();
    g_taken = 0;
    runtime_set_vblank_firing(1);
    runtime_set_vblank_firing(1);  // the frame callback nested in the NMI
    capture([&] {
        EXPECT_EQ(savestate_request_save(later.c_str()), 0);
        EXPECT_EQ(savestate_load(path.c_str(), note_taken), 2);
    });
    EXPECT_EQ(stdout_of_last, "[SaveState] The frame interrupted the game's NMI: " + later +
                                  " is saved at the first frame end where every task waits\n"
                                  "[SaveState] The frame interrupted the game's NMI: " + path +
                                  " is loaded at the next frame\n");
    EXPECT_EQ(savestate_load_kept(), 1);
    savestate_service();  // still nested: nothing taken, nothing put back
    EXPECT_TRUE(take_snapshot() == before);
    EXPECT_FALSE(fs::exists(later));
    EXPECT_EQ(g_taken, 0);

    runtime_set_vblank_firing(0);  // the next frame callback, not nested
    g_frame_count = 0x55;
    capture([&] { savestate_service(); });
    runtime_set_vblank_firing(0);
    // The save was asked first: it holds the machine as it was; then the load.
    EXPECT_EQ(savestate_save_pending(), 0);
    EXPECT_EQ(savestate_load_kept(), 0);
    ASSERT_TRUE(fs::exists(later));
    EXPECT_EQ(read_bytes(later)[5 + 11], 0x42);  // RAM byte 0 as fill_machine(0x42) left it
    EXPECT_TRUE(take_snapshot() == loaded);
    EXPECT_EQ(g_taken, 1);
    EXPECT_EQ(g_taken_before, 0x55u);
    EXPECT_EQ(g_taken_name, path);
    EXPECT_NE(stdout_of_last.find("[SaveState] Loaded from " + path), std::string::npos) << stdout_of_last;
}

// A machine whose task is running (a lag frame) is no save point: saving it directly is
// refused; a save asked for then (F6, a script) is taken at the first frame end at which
// every task waits, with that frame's machine.
TEST(SaveState, SaveWhileATaskRunsIsRefusedOrTakenAtTheFirstFrameEndWhereEveryTaskWaits) {
    Machine m(marked_cart(true));
    TempDir dir;
    const std::string path = dir.file("later.sav");
    fill_machine(0x31);
    g_ram[channel_table + task_state] = 2;
    std::string err = capture([&] { EXPECT_EQ(savestate_save(path.c_str()), 0); });
    EXPECT_EQ(err, "[SaveState] Not saved to " + path + ": a task is running, the state could not be continued\n");
    EXPECT_FALSE(fs::exists(path));

    capture([&] { EXPECT_EQ(savestate_request_save(path.c_str()), 0); });
    EXPECT_EQ(stdout_of_last, "[SaveState] A task is running: " + path +
                                  " is saved at the first frame end where every task waits\n");
    EXPECT_EQ(savestate_save_pending(), 1);
    savestate_service();  // still running: nothing yet
    EXPECT_FALSE(fs::exists(path));
    g_frame_count = 0x777;
    g_ram[channel_table + task_state] = 1;  // the task waits now
    capture([&] { savestate_service(); });
    EXPECT_EQ(stdout_of_last, "[SaveState] Saved to " + path + " (frame 1911)\n");
    EXPECT_EQ(savestate_save_pending(), 0);
    const std::vector<uint8_t> f = read_bytes(path);
    ASSERT_EQ(f.size(), kSaveStateFileSize);
    EXPECT_EQ(f[5 + 11 + channel_table + task_state], 1);
    EXPECT_EQ(f[5 + 14688], 0x77);
    EXPECT_EQ(f[5 + 14689], 0x07);

    // A request while every task waits saves at once.
    fs::remove(path);
    capture([&] { EXPECT_EQ(savestate_request_save(path.c_str()), 1); });
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(savestate_save_pending(), 0);
}
