// The program's start, run as a separate process: where the ROM path comes from, which
// files are refused, and which arguments reach the runner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/launcher.h"
#include "tests/host/process_util.h"
#include "tests/support/capture.h"
#include "tests/support/cartridge.h"
#include "tests/support/fifo.h"

namespace fs = std::filesystem;

namespace {

const char* kNoRom =
    "[Launcher] No ROM specified and no file picker available on this platform.\n"
    "Usage: KestrinGame <rom.nes>\n"
    "[Launcher] No ROM selected — exiting.\n";

// A cartridge whose vectors read NMI=$C000 RESET=$FE00 IRQ=$C143.
CartridgeBuilder vector_cart() {
    CartridgeBuilder c;
    c.put(31, 0xFFFA, {0x00, 0xC0, 0x00, 0xFE, 0x43, 0xC1});
    return c;
}
const char* kVectorLine = "[Runner] Vectors: NMI=$C000 RESET=$FE00 IRQ=$C143\n";

const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

// Starts the program and returns its output once `marker` has been printed; the program is
// stopped then, since whether it ends on its own depends on how much of the game exists.
std::string run_until(const fs::path& dir, const std::vector<std::string>& args,
                      const std::string& marker) {
    Child c(dir, args, kHeadless);
    return wait_for_output(c, marker, 30);
}
const char* kSmokeLine = "[Smoke] Headless mode";

}  // namespace

TEST(Launcher, NoRomAnywhereGivesTheThreeLinesAndStatus1) {
    ScratchDir dir("noarg");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* cfg;  // null: no rom.cfg
    };
    const Case cases[] = {
        {"no arguments, no rom.cfg", {}, nullptr},
        {"only options, no rom.cfg", {"--smoke", "1"}, nullptr},
        {"empty first line", {"--smoke", "1"}, "\r\nother.nes\n"},
        {"empty file", {}, ""},
    };
    for (const Case& c : cases) {
        fs::remove(dir / "rom.cfg");
        if (c.cfg) write_text(dir / "rom.cfg", c.cfg);
        RunResult r = run_program(dir.path(), c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.err, kNoRom) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

TEST(Launcher, RomCfgPathLosesCrLfAndTheFileIsRewritten) {
    ScratchDir dir("cfg");
    vector_cart().write((dir / "cart.nes").string());
    write_text(dir / "rom.cfg", "cart.nes\r\nsecond line\n");
    Child c(dir.path(), {}, kHeadless);
    std::string out = wait_for_output(c, kVectorLine, 20);
    EXPECT_NE(out.find("[Launcher] ROM: cart.nes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[Runner] ROM: 16 PRG banks x 16KB, 16 CHR banks x 8KB, Mapper 4\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(kVectorLine), std::string::npos) << out;
    EXPECT_EQ(read_text(dir / "rom.cfg"), "cart.nes\n");
}

TEST(Launcher, LeadingOptionTakesThePathFromRomCfgAndKeepsTheOption) {
    ScratchDir dir("lead");
    vector_cart().write((dir / "cart.nes").string());
    write_text(dir / "rom.cfg", "cart.nes\n");
    std::string out = run_until(dir.path(), {"--smoke", "2", "--smoke-interval", "7"}, kSmokeLine);
    EXPECT_NE(out.find("[Launcher] ROM: cart.nes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[Smoke] Headless mode: running 2 frames, hashing every 7\n"),
              std::string::npos)
        << out;
}

TEST(Launcher, PathArgumentIsNotOpenedByTheLauncher) {
    ScratchDir dir("missing");
    RunResult r = run_program(dir.path(), {"absent.nes", "--smoke", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cannot open absent.nes\n");
    EXPECT_EQ(r.out.find("[Launcher]"), std::string::npos) << r.out;
}

TEST(Launcher, RefusedFilesGiveOneLineAndStatus1) {
    ScratchDir dir("refused");
    CartridgeBuilder cart;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* err;  // exact text, or null when only the line count is checked
    };
    std::vector<uint8_t> tiny = {'N', 'E', 'S'};
    const Case cases[] = {
        {"no magic", cart.image_without_magic(), "Not an iNES ROM\n"},
        {"shorter than a header", tiny, "Not an iNES ROM\n"},
        {"truncated", cart.image_truncated(), nullptr},
        {"truncated by one byte", cart.image_truncated(1), nullptr},
        {"no PRG banks", cart.image_zero_prg(), nullptr},
        {"mapper 2", CartridgeBuilder().mapper(2).image(), "Unsupported mapper 2\n"},
    };
    for (const Case& c : cases) {
        CartridgeBuilder::write_bytes((dir / "bad.nes").string(), c.bytes);
        RunResult r = run_program(dir.path(), {"bad.nes", "--smoke", "1"});
        EXPECT_EQ(r.status, 1) << c.what;
        if (c.err) {
            EXPECT_EQ(r.err, c.err) << c.what;
        }
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        EXPECT_EQ(r.out.find("[Runner] Vectors"), std::string::npos) << c.what;
        EXPECT_EQ(r.out.find("[Smoke]"), std::string::npos) << c.what;
    }
}

// A FIFO or a folder at rom.cfg or at the ROM's path is refused at once with a message (a
// FIFO would hold the start waiting for a writer); a rom.cfg that links to the user's own file
// is read, and its rewrite replaces the link instead of writing through it.
TEST(Launcher, OnlyRegularFilesAreReadAtRomCfgAndTheRomPath) {
    ScratchDir dir("kinds");
    vector_cart().write((dir / "cart.nes").string());
    struct Case {
        const char* what;
        const char* name;  // where the FIFO or folder stands
        Planted kind;
        std::vector<std::string> args;
        std::string err;
    };
    const std::string refused = ": it is not a plain file\n";
    const Case cases[] = {
        {"rom.cfg fifo", "rom.cfg", Planted::kFifo, {}, "[Launcher] Not reading rom.cfg" + refused + kNoRom},
        {"rom.cfg folder", "rom.cfg", Planted::kFolder, {"--smoke", "1"},
         "[Launcher] Not reading rom.cfg" + refused + kNoRom},
        {"rom fifo", "pipe.nes", Planted::kFifo, {"pipe.nes", "--smoke", "1"},
         "[Runner] Not reading pipe.nes" + refused + "Cannot open pipe.nes\n"},
        {"rom folder", "dir.nes", Planted::kFolder, {"dir.nes", "--smoke", "1"},
         "[Runner] Not reading dir.nes" + refused + "Cannot open dir.nes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const PlantedAt planted(c.kind, dir / c.name);
            ASSERT_TRUE(planted.made());
            RunResult r = run_program(dir.path(), c.args, kHeadless, 30);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, "");
        }
        fs::remove_all(dir / c.name);
    }

    write_text(dir / "mine.cfg", "cart.nes\r\n");
    fs::create_symlink("mine.cfg", dir / "rom.cfg");
    Child c(dir.path(), {}, kHeadless);
    const std::string out = wait_for_output(c, kVectorLine, 20);
    EXPECT_NE(out.find("[Launcher] ROM: cart.nes\n"), std::string::npos) << out;
    EXPECT_NE(out.find(kVectorLine), std::string::npos) << out;
    const RunResult r = c.finish(0);
    EXPECT_NE(r.err.find("[Launcher] Not writing ./rom.cfg: it is a link\n"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "rom.cfg"));
    EXPECT_EQ(read_text(dir / "mine.cfg"), "cart.nes\r\n");  // not written through the link
}

// The checksum test reads the ROM too: a FIFO or a folder there is refused without waiting.
TEST(Launcher, ChecksumTestRefusesWhatIsNotARegularFile) {
    ScratchDir dir("verify");
    FifoAt fifo(dir / "pipe.nes");
    ASSERT_TRUE(fifo.made());
    fs::create_directory(dir / "dir.nes");
    for (const char* name : {"pipe.nes", "dir.nes"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        std::snprintf(rom_path, sizeof rom_path, "%s", path.c_str());
        const Output o = capture([] { EXPECT_EQ(verify_rom(0x12345678), 0); });
        EXPECT_EQ(o.err, "[Launcher] Not reading " + path + ": it is not a plain file\n[Launcher] Cannot open '" +
                             path + "'\n");
    }
    rom_path[0] = 0;
}

TEST(Launcher, SupportedMappersAreAccepted) {
    ScratchDir dir("mappers");
    for (int m : {0, 1, 4, 66}) {
        CartridgeBuilder().mapper(m).write((dir / "m.nes").string());
        std::string out = run_until(dir.path(), {"m.nes", "--smoke", "1"}, kSmokeLine);
        EXPECT_NE(out.find("Mapper " + std::to_string(m) + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find(kSmokeLine), std::string::npos) << out;
    }
}

TEST(Launcher, TrainerIsSkippedBeforeThePrgData) {
    ScratchDir dir("trainer");
    CartridgeBuilder cart = vector_cart();
    cart.trainer(true).write((dir / "t.nes").string());
    std::string out = run_until(dir.path(), {"t.nes", "--smoke", "1"}, kSmokeLine);
    EXPECT_NE(out.find(kVectorLine), std::string::npos) << out;
    EXPECT_NE(out.find("[Runner] CHR ROM: loaded 131072 bytes (16 banks)\n"), std::string::npos);
}

TEST(Launcher, AtMost61ArgumentsAfterTheRomReachTheRunner) {
    ScratchDir dir("many");
    vector_cart().write((dir / "cart.nes").string());
    // --debug as the 61st argument after the ROM path is seen; as the 62nd it is dropped.
    for (int fillers : {58, 59}) {
        std::vector<std::string> args = {"cart.nes", "--smoke", "1"};
        for (int i = 0; i < fillers; ++i) args.push_back("x");
        args.push_back("--debug");
        for (int i = 0; i < 8; ++i) args.push_back("--debug");  // beyond the limit either way
        std::string out = run_until(dir.path(), args, kSmokeLine);
        ASSERT_NE(out.find(kSmokeLine), std::string::npos) << out;
        bool seen = out.find("[Debug] OAM debug window enabled\n") != std::string::npos;
        EXPECT_EQ(seen, fillers == 58) << "fillers " << fillers;
    }
}
