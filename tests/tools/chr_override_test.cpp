// CHR override and dump, started in the test: the manifest reader, the dump's files, the
// capture of CHR RAM uploads through the PPU registers, CHR ROM bank images through the
// mapper's callback, and a rendered frame showing an edited tile.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "tests/support/capture.h"
#include "tests/support/fifo.h"
#include "tests/support/files.h"
#include "tests/support/harness.h"
#include "tools/chr_codec.h"
#include "tools/chr_override.h"
#include "util/crc32.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return v;
}
std::vector<uint8_t> chr_of(uint16_t addr, size_t n) {
    return std::vector<uint8_t>(g_chr_ram + addr, g_chr_ram + addr + n);
}

// Each test in a fresh working directory (the dump writes "tiles" there), the module off
// before and after.
class ChrOverrideTest : public testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("chr_override_" + std::to_string(::getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "ov");
        fs::current_path(dir_);
        chr_override_shutdown();
    }
    void TearDown() override {
        chr_override_shutdown();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    std::string ov() const { return (dir_ / "ov").string(); }
    // An upload through the PPU registers: $2006 pair, then the bytes through $2007.
    static void upload(uint16_t addr, const std::vector<uint8_t>& bytes) {
        nes_read(0x2002);  // reset the write toggle
        nes_write(0x2006, static_cast<uint8_t>(addr >> 8));
        nes_write(0x2006, static_cast<uint8_t>(addr));
        for (uint8_t b : bytes) nes_write(0x2007, b);
    }
    fs::path old_, dir_;
};

// A machine with CHR RAM (no CHR ROM banks).
CartridgeBuilder chr_ram_cart() {
    CartridgeBuilder c;
    c.chr_banks_8k(0);
    return c;
}

TEST_F(ChrOverrideTest, DumpWritesTilesCompanionAndTheExactManifest) {
    Machine m(chr_ram_cart());
    chr_override_init();
    chr_override_set_dump(1);
    const std::vector<uint8_t> a = noise(200, 1);
    upload(0x0108, a);
    chr_override_frame_end();
    const std::vector<uint8_t> b = noise(64, 2);
    upload(0x1000, b);
    chr_override_frame_end();

    // $0108 + 200 bytes: lead 8, trail 0; the PNG holds the 12 whole tiles from $0110.
    EXPECT_EQ(read_bytes("tiles/asset_0000_addr0108.bin"), a);
    uint8_t* tiles = nullptr;
    int n = 0;
    ASSERT_EQ(chr_decode_png("tiles/asset_0000_addr0108.png", &tiles, &n), 0);
    EXPECT_EQ(std::vector<uint8_t>(tiles, tiles + n), std::vector<uint8_t>(a.begin() + 8, a.end()));
    std::free(tiles);
    EXPECT_FALSE(fs::exists("tiles/asset_0001_addr1000.bin"));  // tile aligned
    EXPECT_TRUE(fs::exists("tiles/asset_0001_addr1000.png"));

    char expected[1024];
    std::snprintf(expected, sizeof expected,
                  "{\n  \"overrides\": [\n"
                  "    {\n      \"ppu_addr\": \"0x0108\",\n      \"length\": 200,\n      \"crc\": \"0x%08X\",\n"
                  "      \"lead_bytes\": 8,\n      \"trail_bytes\": 0,\n      \"file\": \"asset_0000_addr0108.png\"\n    },\n"
                  "    {\n      \"ppu_addr\": \"0x1000\",\n      \"length\": 64,\n      \"crc\": \"0x%08X\",\n"
                  "      \"lead_bytes\": 0,\n      \"trail_bytes\": 0,\n      \"file\": \"asset_0001_addr1000.png\"\n    }\n"
                  "  ]\n}\n",
                  crc32_compute(a.data(), a.size()), crc32_compute(b.data(), b.size()));
    EXPECT_EQ(read_text("tiles/manifest.json"), expected);
    int assets = -1, uploads = -1;
    chr_override_get_dump_stats(&assets, &uploads);
    EXPECT_EQ(assets, 2);
    EXPECT_EQ(uploads, 2);
}

TEST_F(ChrOverrideTest, SmallAndRepeatedUploadsAreNotDumpedAgain) {
    Machine m(chr_ram_cart());
    chr_override_init();
    chr_override_set_dump(1);
    const std::vector<uint8_t> t = noise(64, 5);
    upload(0x0000, noise(48, 4));  // under 64 bytes: counted, not dumped
    chr_override_frame_end();
    upload(0x0200, t);
    chr_override_frame_end();
    upload(0x0200, t);  // the same identity again
    chr_override_frame_end();
    upload(0x0400, t);  // the same tiles elsewhere: a new asset
    chr_override_frame_end();
    int assets = 0, uploads = 0;
    chr_override_get_dump_stats(&assets, &uploads);
    EXPECT_EQ(uploads, 4);
    EXPECT_EQ(assets, 2);
    EXPECT_TRUE(fs::exists("tiles/asset_0001_addr0400.png"));
    EXPECT_FALSE(fs::exists("tiles/asset_0002_addr0400.png"));
}

TEST_F(ChrOverrideTest, NoDumpDirectoryUnlessADumpIsAsked) {
    Machine m(chr_ram_cart());
    chr_override_init();
    upload(0x0000, noise(256, 6));
    chr_override_frame_end();
    int uploads = 0;
    chr_override_get_dump_stats(nullptr, &uploads);
    EXPECT_EQ(uploads, 1);
    EXPECT_FALSE(fs::exists("tiles"));
}

TEST_F(ChrOverrideTest, CaptureSplitsOnAddressJumpsAndAppliesOverridesAtTheEnd) {
    Machine m(chr_ram_cart());
    chr_override_init();
    const std::vector<uint8_t> repl = noise(48, 9);
    write_bytes(dir_ / "ov" / "r.bin", repl);
    write_text(dir_ / "ov" / "manifest.json",
               "{ \"overrides\": [ { \"ppu_addr\": \"0x0300\", \"length\": 0, \"crc\": 0, \"file\": \"r.bin\" } ] }");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 1);

    // A 48-byte upload at $0300 (too small to dump) is still replaced, once the run ends.
    const std::vector<uint8_t> game = noise(48, 10);
    upload(0x0300, game);
    EXPECT_EQ(chr_of(0x0300, 48), game);  // stored as the game wrote it while the run goes on
    nes_write(0x2007, 0x77);              // the run goes on at $0330
    nes_read(0x2002);
    nes_write(0x2006, 0x05);  // a new address ends the run: the override lands
    nes_write(0x2006, 0x00);
    EXPECT_EQ(chr_of(0x0300, 48), repl);
    EXPECT_EQ(g_chr_ram[0x0330], 0x77);  // beyond the override's data

    // Another start address is not replaced.
    const std::vector<uint8_t> other = noise(48, 11);
    upload(0x0310, other);
    chr_override_frame_end();
    EXPECT_EQ(chr_of(0x0310, 48), other);

    // With the +32 increment (PPUCTRL bit 2) the capture follows the column.
    nes_write(0x2000, 0x04);
    upload(0x0300, noise(4, 12));
    chr_override_frame_end();
    nes_write(0x2000, 0x00);
    EXPECT_EQ(chr_of(0x0300, 48), repl);
}

TEST_F(ChrOverrideTest, ChrRomBankImagesAreRecordedAndReplaced) {
    CartridgeBuilder cart;
    std::vector<uint8_t> rom = noise(cart.chr().size(), 13);
    cart.chr() = rom;
    Machine m(cart);
    const std::vector<uint8_t> repl = noise(8192, 14);
    write_bytes(dir_ / "ov" / "bank.bin", repl);
    write_text(dir_ / "ov" / "manifest.json", "{\"overrides\":[{\"ppu_addr\":0,\"file\":\"bank.bin\"}]}");
    chr_override_init();
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 1);
    nes_write(0x8000, 0x00);  // R0: the 2 KB bank at $0000
    nes_write(0x8001, 0x02);
    EXPECT_EQ(chr_of(0, 8192), repl);
    int uploads = 0;
    chr_override_get_dump_stats(nullptr, &uploads);
    EXPECT_GE(uploads, 1);
}

TEST_F(ChrOverrideTest, RenderedFrameAfterAnUploadShowsTheEditedTile) {
    Machine m(chr_ram_cart());
    ppu_regs_reset();
    chr_override_init();
    // Tile 1 edited to all value 3; the game uploads it as all value 1.
    std::vector<uint8_t> edited(16, 0xFF);
    write_bytes(dir_ / "ov" / "t.bin", edited);
    write_text(dir_ / "ov" / "manifest.json", "{\"overrides\":[{\"ppu_addr\":\"0x0010\",\"file\":\"t.bin\"}]}");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 1);
    std::vector<uint8_t> game(16, 0);
    std::fill(game.begin(), game.begin() + 8, 0xFF);
    upload(0x0010, game);
    chr_override_frame_end();
    std::memset(g_ppu_nt, 1, sizeof g_ppu_nt);
    std::memset(g_ppu_nt + 0x3C0, 0, 64);  // attributes: palette 0
    for (int i = 0; i < 32; ++i) g_ppu_pal[i] = static_cast<uint8_t>(i & 3 ? 0x10 + i : 0x0F);
    g_ppuctrl = 0;
    g_ppuscroll_x = g_ppuscroll_y = 0;
    g_ppumask = 0x0A;
    std::vector<uint32_t> fb(512 * 240, 0);
    ppu_render_frame(fb.data());
    EXPECT_EQ(fb[100 * 256 + 100], g_nes_palette[g_ppu_pal[3] & 0x3F]);
    EXPECT_NE(fb[100 * 256 + 100], g_nes_palette[g_ppu_pal[1] & 0x3F]);
}

TEST_F(ChrOverrideTest, ManifestReaderEdgeCases) {
    write_bytes(dir_ / "ov" / "a.bin", noise(32, 1));
    write_bytes(dir_ / "ov" / "b.bin", noise(32, 2));
    // Load once so that the directory is known.
    write_text(dir_ / "ov" / "manifest.json", "{}");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 0);

    ASSERT_EQ(parse_manifest("{\"overrides\":[{\"ppu_addr\":16,\"file\":\"a.bin\"}]}"), 1);
    // Not an object: -1, and the table is emptied.
    EXPECT_EQ(parse_manifest("  [1,2]"), -1);
    EXPECT_EQ(chr_override_count(), 0);
    // "overrides" not an array: none.
    EXPECT_EQ(parse_manifest("{\"overrides\": 5}"), 0);
    // Other keys skipped, with strings, escapes and nesting; hex, octal and decimal forms.
    EXPECT_EQ(parse_manifest("{\"note\":\"a\\\"}]\",\"x\":{\"y\":[1,{}]},\"overrides\":["
                             "{\"skip\":[1,2],\"ppu_addr\":\"010\",\"crc\":\"0x1F\",\"length\":0x20,\"file\":\"a.bin\"},"
                             "{\"ppu_addr\":0x1000,\"crc\":17,\"file\":\"b.bin\"}]}"),
              2);
    EXPECT_EQ(chr_override_at(0)->ppu_addr, 8);
    EXPECT_EQ(chr_override_at(0)->crc, 0x1Fu);
    EXPECT_EQ(chr_override_at(0)->length, 0x20);
    EXPECT_EQ(chr_override_at(1)->ppu_addr, 0x1000);
    EXPECT_EQ(chr_override_at(1)->crc, 17u);
    // Cut off inside the second element: the first kept, and the second since its file was read.
    EXPECT_EQ(parse_manifest("{\"overrides\":[{\"file\":\"a.bin\"},{\"file\":\"b.bin\",\"ppu_addr\":"), 2);
    EXPECT_EQ(parse_manifest("{\"overrides\":[{\"file\":\"a.bin\"},{\"ppu_addr\":1"), 1);
    // A key that is not a string ends the parse; an element without its file is dropped.
    EXPECT_EQ(parse_manifest("{\"overrides\":[{\"file\":\"a.bin\"},{ppu_addr:1,\"file\":\"b.bin\"}]}"), 1);
    // An unreadable file drops the element only.
    EXPECT_EQ(parse_manifest("{\"overrides\":[{\"file\":\"gone.bin\"},{\"file\":\"b.bin\"}]}"), 1);
}

// Numbers at and beyond the limits of the reader's types: lengths saturate to the int
// range, lead and trail clamp to 0-15, and nothing overflows on the way.
TEST_F(ChrOverrideTest, ManifestNumbersAtTheLimitsOfTheirTypes) {
    write_bytes(dir_ / "ov" / "a.bin", noise(32, 1));
    write_text(dir_ / "ov" / "manifest.json", "{}");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 0);
    struct Case {
        const char* value;
        int length;  // as stored; lead and trail are this clamped to 0-15
    };
    const Case cases[] = {
        {"-9223372036854775808", INT_MIN},  {"9223372036854775807", INT_MAX},
        {"-9223372036854775809", INT_MIN},  {"18446744073709551615", INT_MAX},
        {"18446744073709551616", INT_MAX},  {"-99999999999999999999", INT_MIN},
        {"0x8000000000000000", INT_MAX},    {"-0x8000000000000000", INT_MIN},
        {"-0xFFFFFFFFFFFFFFFF", INT_MIN},   {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},           {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},            {"-7", -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("{\"overrides\":[{\"length\":") + c.value + ",\"lead_bytes\":" +
                                 c.value + ",\"trail_bytes\":" + c.value + ",\"ppu_addr\":" + c.value +
                                 ",\"file\":\"a.bin\"}]}";
        ASSERT_EQ(parse_manifest(text.c_str()), 1);
        const ChrOverride* o = chr_override_at(0);
        EXPECT_EQ(o->length, c.length);
        const int clamped = c.length < 0 ? 0 : 15;
        EXPECT_EQ(o->lead_bytes, clamped);
        EXPECT_EQ(o->trail_bytes, clamped);
    }
}

TEST_F(ChrOverrideTest, FileNamesOutsideTheOverrideDirectoryAreRefused) {
    fs::create_directories(dir_ / "ov" / "sub");
    write_bytes(dir_ / "ov" / "sub" / "ok.bin", noise(16, 1));
    write_bytes(dir_ / "secret.bin", noise(16, 2));
    write_text(dir_ / "ov" / "manifest.json", "{}");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 0);
    const struct {
        const char* name;
        int kept;
    } cases[] = {
        {"sub/ok.bin", 1},          {"../secret.bin", 0},  {"sub/../../secret.bin", 0},
        {"/etc/hostname", 0},       {"C:secret.bin", 0},   {"..\\\\secret.bin", 0},
        {"sub\\\\ok.bin", 0},       {"..", 0},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("{\"overrides\":[{\"file\":\"") + c.name + "\"}]}";
        EXPECT_EQ(parse_manifest(text.c_str()), c.kept) << c.name;
    }
}

TEST_F(ChrOverrideTest, UnalignedPngTakesLeadAndTrailFromItsCompanion) {
    const std::vector<uint8_t> tiles = noise(32, 3);
    ASSERT_EQ(chr_write_png((dir_ / "ov" / "u.png").c_str(), tiles.data(), 32), 0);
    write_text(dir_ / "ov" / "manifest.json", "{}");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 0);
    const char* text = "{\"overrides\":[{\"ppu_addr\":\"0x0108\",\"lead_bytes\":8,\"trail_bytes\":4,\"file\":\"u.png\"}]}";

    // No companion: the PNG's tiles alone.
    ASSERT_EQ(parse_manifest(text), 1);
    EXPECT_EQ(chr_override_at(0)->data_length, 32);

    // A full companion: its first 8 and last 4 bytes around the tiles.
    const std::vector<uint8_t> raw = noise(44, 4);
    write_bytes(dir_ / "ov" / "u.bin", raw);
    ASSERT_EQ(parse_manifest(text), 1);
    const ChrOverride* o = chr_override_at(0);
    ASSERT_EQ(o->data_length, 44);
    std::vector<uint8_t> want(raw.begin(), raw.begin() + 8);
    want.insert(want.end(), tiles.begin(), tiles.end());
    want.insert(want.end(), raw.end() - 4, raw.end());
    EXPECT_EQ(std::vector<uint8_t>(o->data, o->data + 44), want);

    // A companion too short for the trail (and then for the lead): those parts stay zero.
    write_bytes(dir_ / "ov" / "u.bin", std::vector<uint8_t>(raw.begin(), raw.begin() + 20));
    ASSERT_EQ(parse_manifest(text), 1);
    o = chr_override_at(0);
    EXPECT_EQ(std::vector<uint8_t>(o->data, o->data + 8), std::vector<uint8_t>(raw.begin(), raw.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(o->data + 40, o->data + 44), std::vector<uint8_t>(4, 0));
    write_bytes(dir_ / "ov" / "u.bin", std::vector<uint8_t>(3, 0xEE));
    ASSERT_EQ(parse_manifest(text), 1);
    o = chr_override_at(0);
    EXPECT_EQ(std::vector<uint8_t>(o->data, o->data + 8), std::vector<uint8_t>(8, 0));

    // Lead and trail are clamped to 0-15.
    ASSERT_EQ(parse_manifest("{\"overrides\":[{\"lead_bytes\":40,\"trail_bytes\":-3,\"file\":\"u.png\"}]}"), 1);
    EXPECT_EQ(chr_override_at(0)->lead_bytes, 15);
    EXPECT_EQ(chr_override_at(0)->trail_bytes, 0);
}

TEST_F(ChrOverrideTest, LoadingMissingAndOversizedFiles) {
    EXPECT_EQ(chr_override_load_manifest((dir_ / "nowhere").c_str()), 0);
    // Raw reads stop at a pattern memory's size.
    write_bytes(dir_ / "big.bin", noise(10000, 1));
    uint8_t* data = nullptr;
    EXPECT_EQ(read_bin_file((dir_ / "big.bin").c_str(), &data), 8192);
    std::free(data);
    write_bytes(dir_ / "empty.bin", {});
    EXPECT_EQ(read_bin_file((dir_ / "empty.bin").c_str(), &data), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(chr_override_compile_dir((dir_ / "nowhere").c_str()), -1);
}

TEST_F(ChrOverrideTest, PathsTooLongAreRefusedNotCut) {
    // A directory whose manifest path does not fit is refused.
    const std::string long_dir = (dir_ / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c')).string();
    EXPECT_EQ(chr_override_load_manifest(long_dir.c_str()), -1);
    // In a deep directory that still fits, a file name that makes the joined path longer
    // than a path may be is dropped, a short one kept.
    const fs::path deep = dir_ / std::string(200, 'a') / std::string(200, 'b');
    fs::create_directories(deep);
    write_bytes(deep / "ok.bin", noise(16, 1));
    write_text(deep / "manifest.json", "{}");
    ASSERT_EQ(chr_override_load_manifest(deep.c_str()), 0);
    const std::string long_name = std::string(120, 'f') + ".bin";
    write_bytes(deep / long_name, noise(16, 2));
    EXPECT_EQ(parse_manifest((std::string("{\"overrides\":[{\"file\":\"") + long_name + "\"}]}").c_str()), 0);
    EXPECT_EQ(parse_manifest("{\"overrides\":[{\"file\":\"ok.bin\"}]}"), 1);
}

TEST_F(ChrOverrideTest, CompileDirConvertsEveryLowerCasePng) {
    const std::vector<uint8_t> t = noise(16, 1);
    ASSERT_EQ(chr_write_png((dir_ / "ov" / "a.png").c_str(), t.data(), 16), 0);
    ASSERT_EQ(chr_write_png((dir_ / "ov" / "b.png").c_str(), t.data(), 16), 0);
    ASSERT_EQ(chr_write_png((dir_ / "ov" / "C.PNG").c_str(), t.data(), 16), 0);
    EXPECT_EQ(chr_override_compile_dir(ov().c_str()), 2);
    EXPECT_EQ(read_bytes(dir_ / "ov" / "a.chr.bin"), t);
    EXPECT_FALSE(fs::exists(dir_ / "ov" / "C.chr.bin"));
}

TEST_F(ChrOverrideTest, ReloadsEverySixtiethCallWhenAFileChanged) {
    write_bytes(dir_ / "ov" / "r.bin", noise(16, 1));
    write_text(dir_ / "ov" / "manifest.json", "{\"overrides\":[{\"file\":\"r.bin\"}]}");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 1);
    const std::vector<uint8_t> second = noise(16, 2);
    write_bytes(dir_ / "ov" / "r.bin", second);
    timespec t[2] = {{1900000000, 0}, {1900000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "ov" / "r.bin").c_str(), t, 0), 0);
    for (int i = 0; i < 59; ++i) chr_override_reload_if_changed();
    EXPECT_NE(std::vector<uint8_t>(chr_override_at(0)->data, chr_override_at(0)->data + 16), second);
    chr_override_reload_if_changed();
    EXPECT_EQ(std::vector<uint8_t>(chr_override_at(0)->data, chr_override_at(0)->data + 16), second);
}

// Override files are taken by where they resolve, not by how their names read: a link, or a
// linked folder, inside the override directory that leads out of it is refused; links that
// stay inside are followed.
TEST_F(ChrOverrideTest, LinksLeadingOutOfTheOverrideDirectoryAreNotRead) {
    const std::vector<uint8_t> secret = noise(32, 9);
    const std::vector<uint8_t> mine = noise(32, 10);
    write_bytes(dir_ / "secret.bin", secret);
    fs::create_directories(dir_ / "elsewhere");
    write_bytes(dir_ / "elsewhere" / "a.bin", secret);
    ASSERT_EQ(chr_write_png((dir_ / "elsewhere" / "p.png").c_str(), secret.data(), 32), 0);
    write_bytes(dir_ / "ov" / "mine.bin", mine);
    fs::create_symlink("../secret.bin", dir_ / "ov" / "link.bin");
    fs::create_symlink("../elsewhere", dir_ / "ov" / "sub");
    fs::create_symlink("../elsewhere/p.png", dir_ / "ov" / "pic.png");
    fs::create_symlink("mine.bin", dir_ / "ov" / "inside.bin");
    write_text(dir_ / "ov" / "manifest.json", "{}");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 0);

    // A PNG missing behind the linked folder is missing: the cache its name would place out
    // there is not read either.
    write_bytes(dir_ / "elsewhere" / "x.chr.bin", secret);
    struct Case {
        const char* name;
        const char* said;
    } cases[] = {{"link.bin", "outside the override directory"},
                 {"sub/a.bin", "outside the override directory"},
                 {"sub/p.png", "outside the override directory"},
                 {"pic.png", "outside the override directory"},
                 {"sub/x.png", "Failed to load PNG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(parse_manifest((std::string("{\"overrides\":[{\"file\":\"") + c.name + "\"}]}").c_str()), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.said), std::string::npos);
        EXPECT_EQ(out.find("Loaded cached"), std::string::npos) << out;
    }
    // No cache was written beside the outside PNG.
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "p.chr.bin"));
    ASSERT_EQ(parse_manifest("{\"overrides\":[{\"file\":\"inside.bin\"}]}"), 1);
    EXPECT_EQ(std::vector<uint8_t>(chr_override_at(0)->data, chr_override_at(0)->data + 32), mine);

    // A companion .bin that leads out counts as missing: the PNG's tiles are used alone.
    ASSERT_EQ(chr_write_png((dir_ / "ov" / "u.png").c_str(), mine.data(), 32), 0);
    fs::create_symlink("../secret.bin", dir_ / "ov" / "u.bin");
    testing::internal::CaptureStderr();
    ASSERT_EQ(parse_manifest("{\"overrides\":[{\"lead_bytes\":8,\"trail_bytes\":4,\"file\":\"u.png\"}]}"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Need companion .bin"), std::string::npos);
    const ChrOverride* o = chr_override_at(0);
    ASSERT_EQ(o->data_length, 32);
    EXPECT_EQ(std::vector<uint8_t>(o->data, o->data + 32), mine);

    // Converting the directory skips a PNG that resolves outside it.
    EXPECT_EQ(chr_override_compile_dir(ov().c_str()), 1);  // u.png only
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "p.chr.bin"));
}

// The directory's files are plain files of its own: a FIFO or a folder at a name is refused at
// once (a FIFO would hold the game waiting), and so is a file with a second name, since a hard
// link may be a file from outside; a manifest is refused like any other file when its link
// leads out, and read when its link stays inside.
TEST_F(ChrOverrideTest, OnlyPlainFilesWithOneNameAreReadFromTheDirectory) {
    const std::vector<uint8_t> secret = noise(32, 21);
    const std::vector<uint8_t> mine = noise(32, 22);
    fs::create_directories(dir_ / "elsewhere");
    write_bytes(dir_ / "elsewhere" / "s.bin", secret);
    ASSERT_EQ(chr_write_png((dir_ / "elsewhere" / "s.png").c_str(), secret.data(), 32), 0);
    write_bytes(dir_ / "ov" / "mine.bin", mine);
    const std::string override_text = "{\"overrides\":[{\"file\":\"mine.bin\"}]}";
    write_text(dir_ / "elsewhere" / "manifest.json", override_text);
    const std::string manifest = ov() + "/manifest.json";
    const std::string not_plain = ": it is not a plain file\n";
    const std::string two_names = ": it has more than one name (a hard link)\n";

    // The manifest.
    const fs::path real = dir_ / "ov" / "real.json";
    const struct {
        const char* what;
        Planted kind;
        fs::path target;
        int loaded;
        std::string err;
    } manifests[] = {
        {"fifo", Planted::kFifo, {}, -1, "[ChrOverride] Not reading " + manifest + not_plain},
        {"folder", Planted::kFolder, {}, -1, "[ChrOverride] Not reading " + manifest + not_plain},
        {"link out", Planted::kLink, "../elsewhere/manifest.json", -1,
         "[ChrOverride] Refusing a file outside the override directory: " + manifest + "\n"},
        {"hard link from outside", Planted::kHardLink, dir_ / "elsewhere" / "manifest.json", -1,
         "[ChrOverride] Not reading " + manifest + two_names},
        {"link inside", Planted::kLink, "real.json", 1, ""},
    };
    for (const auto& c : manifests) {
        SCOPED_TRACE(c.what);
        fs::remove_all(manifest);
        chr_override_shutdown();
        if (c.target == real.filename()) write_text(real, override_text);
        const PlantedAt planted(c.kind, manifest, c.target);
        ASSERT_TRUE(planted.made());
        const Output o = capture([&] { EXPECT_EQ(chr_override_load_manifest(ov().c_str()), c.loaded); });
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(chr_override_count(), c.loaded < 0 ? 0 : c.loaded);
    }

    // The files a manifest names, and the PNGs the directory's conversion reads.
    fs::remove_all(manifest);
    write_text(manifest, "{}");
    ASSERT_EQ(chr_override_load_manifest(ov().c_str()), 0);
    FifoAt fifo_bin(dir_ / "ov" / "f.bin");
    FifoAt fifo_png(dir_ / "ov" / "f.png");
    ASSERT_TRUE(fifo_bin.made() && fifo_png.made());
    fs::create_directory(dir_ / "ov" / "d.bin");
    fs::create_hard_link(dir_ / "elsewhere" / "s.bin", dir_ / "ov" / "h.bin");
    fs::create_hard_link(dir_ / "elsewhere" / "s.png", dir_ / "ov" / "h.png");
    const struct {
        const char* name;
        std::string why;
    } files[] = {{"f.bin", not_plain}, {"f.png", not_plain}, {"d.bin", not_plain},
                 {"h.bin", two_names}, {"h.png", two_names}};
    for (const auto& c : files) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("{\"overrides\":[{\"file\":\"") + c.name + "\"}]}";
        const Output o = capture([&] { EXPECT_EQ(parse_manifest(text.c_str()), 0); });
        EXPECT_EQ(o.err, "[ChrOverride] Not reading " + ov() + "/" + c.name + c.why);
    }
    EXPECT_FALSE(fs::exists(dir_ / "ov" / "h.chr.bin"));  // nothing cached from the hard link

    // A companion .bin that is no plain file counts as missing: the PNG's tiles are used alone.
    ASSERT_EQ(chr_write_png((dir_ / "ov" / "u.png").c_str(), mine.data(), 32), 0);
    fs::create_hard_link(dir_ / "elsewhere" / "s.bin", dir_ / "ov" / "u.bin");
    Output o = capture([&] {
        ASSERT_EQ(parse_manifest("{\"overrides\":[{\"lead_bytes\":8,\"trail_bytes\":4,\"file\":\"u.png\"}]}"), 1);
    });
    EXPECT_NE(o.err.find("[ChrOverride] Not reading " + ov() + "/u.bin" + two_names), std::string::npos) << o.err;
    EXPECT_EQ(std::vector<uint8_t>(chr_override_at(0)->data, chr_override_at(0)->data + 32), mine);

    o = capture([&] { EXPECT_EQ(chr_override_compile_dir(ov().c_str()), 1); });  // u.png only
    EXPECT_NE(o.err.find("[ChrOverride] Not reading " + ov() + "/f.png" + not_plain), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("[ChrOverride] Not reading " + ov() + "/h.png" + two_names), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir_ / "ov" / "h.chr.bin"));
}

// The dump's files have fixed names in "tiles": links planted there are not written through.
TEST_F(ChrOverrideTest, DumpNeverWritesThroughLinksInItsDirectory) {
    Machine m(chr_ram_cart());
    fs::create_directories("tiles");
    write_text(dir_ / "victim.txt", "precious");
    fs::create_symlink("../victim.txt", "tiles/manifest.json");
    fs::create_symlink("../victim.txt", "tiles/asset_0000_addr0108.bin");
    fs::create_symlink("../victim.txt", "tiles/asset_0000_addr0108.png");
    chr_override_init();
    chr_override_set_dump(1);
    const std::vector<uint8_t> a = noise(200, 1);
    upload(0x0108, a);
    chr_override_frame_end();
    EXPECT_EQ(read_text(dir_ / "victim.txt"), "precious");
    EXPECT_EQ(read_bytes("tiles/asset_0000_addr0108.bin"), a);
    EXPECT_NE(read_text("tiles/manifest.json").find("asset_0000_addr0108.png"), std::string::npos);
    uint8_t* tiles = nullptr;
    int n = 0;
    ASSERT_EQ(chr_decode_png("tiles/asset_0000_addr0108.png", &tiles, &n), 0);
    std::free(tiles);
}

}  // namespace
