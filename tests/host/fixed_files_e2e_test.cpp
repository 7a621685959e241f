// The program's files at fixed names (the traces and the scheduler dump under C:/temp/,
// rom.cfg, keybinds.ini): a link planted at such a name is never written through, in a
// smoke run as in any other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/host/process_util.h"
#include "tests/support/cartridge.h"

namespace fs = std::filesystem;

TEST(FixedFilesE2E, LinksPlantedAtTheFixedNamesAreNotWrittenThrough) {
    ScratchDir dir("fixed_files");
    ScratchDir outside("fixed_files_out");
    CartridgeBuilder().write((dir.path() / "cart.nes").string());
    fs::create_directories(dir.path() / "C:/temp");
    for (const char* name : {"ppu_trace.csv", "mapper_trace.csv", "sched_trace_dump.txt"})
        write_text(outside / name, "precious\n");
    fs::create_symlink(outside / "ppu_trace.csv", dir.path() / "C:/temp/ppu_trace.csv");
    fs::create_hard_link(outside / "mapper_trace.csv", dir.path() / "C:/temp/mapper_trace.csv");
    fs::create_symlink(outside / "sched_trace_dump.txt", dir.path() / "C:/temp/sched_trace_dump.txt");
    // The ROM path comes from rom.cfg (the first argument is an option), which is rewritten
    // as a single line: here it is a link to a file of two lines.
    write_text(outside / "rom.cfg", "cart.nes\nsecond line\n");
    fs::create_symlink(outside / "rom.cfg", dir.path() / "rom.cfg");
    // A missing keybinds.ini is written with the defaults: here a dangling link stands at
    // its name, which following would create the file it names.
    fs::create_symlink(outside / "keybinds.ini", dir.path() / "keybinds.ini");

    const RunResult r = run_program(dir.path(), {"--smoke", "3"}, {}, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    for (const char* name : {"ppu_trace.csv", "mapper_trace.csv", "sched_trace_dump.txt"})
        EXPECT_TRUE(read_text(outside / name) == "precious\n") << name;
    EXPECT_EQ(read_text(outside / "rom.cfg"), "cart.nes\nsecond line\n");
    EXPECT_FALSE(fs::exists(outside / "keybinds.ini"));
    EXPECT_NE(r.err.find("Not writing C:/temp/ppu_trace.csv: it is a link\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Not writing C:/temp/mapper_trace.csv: it is not a plain file\n"), std::string::npos)
        << r.err;
}
