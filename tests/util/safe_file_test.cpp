// Files at fixed or client-chosen names: never written through a link at the name, never
// outside the base directory through a linked folder; reads only where links stay inside,
// and only of regular files.
#include "util/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/capture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {


// base/ with a plain file, a link out, a dangling link, a hard link out, a FIFO, a folder,
// a linked folder pointing out and one pointing to a folder inside; out/ beside it.
class SafeFileTest : public testing::Test {
protected:
    void SetUp() override {
        base = tmp.path / "base";
        out = tmp.path / "out";
        fs::create_directories(base / "inner");
        fs::create_directories(out);
        write_text(out / "victim.txt", "precious\n");
        write_text(base / "plain.txt", "old\n");
        fs::create_symlink(out / "victim.txt", base / "link.txt");
        fs::create_symlink(out / "new.txt", base / "dangling.txt");
        fs::create_hard_link(out / "victim.txt", base / "hard.txt");
        ASSERT_EQ(mkfifo((base / "fifo").c_str(), 0600), 0);
        fs::create_directory_symlink(out, base / "away");
        fs::create_directory_symlink("inner", base / "alias");
    }
    std::string b() const { return base.string(); }
    TempDir tmp{"safe_file"};
    fs::path base, out;
};

TEST_F(SafeFileTest, OpenRefusesLinksHardLinksAndOtherKindsOfFile) {
    struct Case {
        const char* name;
        SafeOpen mode;
        bool opens;
        const char* why;  // the refusal's reason, "" for a silent failure
    };
    const Case cases[] = {
        {"plain.txt", SafeOpen::kTruncate, true, ""},
        {"plain.txt", SafeOpen::kAppend, true, ""},
        {"fresh.txt", SafeOpen::kTruncate, true, ""},
        {"inner/fresh.txt", SafeOpen::kTruncate, true, ""},
        {"alias/via.txt", SafeOpen::kTruncate, true, ""},  // a linked folder that stays inside
        {"link.txt", SafeOpen::kTruncate, false, "it is a link"},
        {"link.txt", SafeOpen::kAppend, false, "it is a link"},
        {"dangling.txt", SafeOpen::kTruncate, false, "it is a link"},
        {"hard.txt", SafeOpen::kTruncate, false, "it is not a plain file"},
        {"fifo", SafeOpen::kTruncate, false, "it is not a plain file"},
        {"inner", SafeOpen::kTruncate, false, ""},
        {"away/x.txt", SafeOpen::kTruncate, false, "its folder lies outside the directory"},
        {"inner/../../out/x.txt", SafeOpen::kTruncate, false, "its folder lies outside the directory"},
        {"/etc/x.txt", SafeOpen::kTruncate, false, "not a file name"},
        {"inner/..", SafeOpen::kTruncate, false, "not a file name"},
        {"", SafeOpen::kTruncate, false, "not a file name"},
        {"missing/x.txt", SafeOpen::kTruncate, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* f = nullptr;
        const Output o = capture([&] { f = safe_file_open(b().c_str(), c.name, c.mode, "[T]"); });
        EXPECT_EQ(f != nullptr, c.opens);
        if (f) {
            std::fputs("new\n", f);
            std::fclose(f);
        }
        const std::string want =
            *c.why ? std::string("[T] Not writing ") + b() + "/" + c.name + ": " + c.why + "\n" : "";
        EXPECT_EQ(o.err, want);
    }
    EXPECT_EQ(read_text(out / "victim.txt"), "precious\n");
    EXPECT_FALSE(fs::exists(out / "new.txt"));
    EXPECT_FALSE(fs::exists(out / "x.txt"));
    EXPECT_EQ(read_text(base / "plain.txt"), "new\nnew\n");  // emptied, then appended to
    EXPECT_EQ(read_text(base / "inner" / "via.txt"), "new\n");
}

TEST_F(SafeFileTest, ReplaceWritesWholeFilesOverWhateverHeldTheName) {
    for (const char* name : {"link.txt", "dangling.txt", "hard.txt", "plain.txt", "inner/fresh.txt"}) {
        SCOPED_TRACE(name);
        SafeFile f;
        ASSERT_EQ(safe_file_begin(&f, b().c_str(), name, "[T]"), 1);
        std::fputs("whole\n", f.f);
        ASSERT_EQ(safe_file_commit(&f), 1);
        EXPECT_FALSE(fs::is_symlink(base / name));
        EXPECT_EQ(read_text(base / name), "whole\n");
    }
    EXPECT_EQ(read_text(out / "victim.txt"), "precious\n");
    EXPECT_FALSE(fs::exists(out / "new.txt"));

    // An unfinished file never takes the name; a refused one is never started.
    write_text(base / "kept.txt", "kept\n");
    SafeFile f;
    ASSERT_EQ(safe_file_begin(&f, b().c_str(), "kept.txt", "[T]"), 1);
    std::fputs("half", f.f);
    safe_file_abort(&f);
    EXPECT_EQ(read_text(base / "kept.txt"), "kept\n");
    capture([&] { EXPECT_EQ(safe_file_begin(&f, b().c_str(), "away/x.txt", "[T]"), 0); });
    EXPECT_EQ(f.f, nullptr);
    // A name as long as a name may be still has room for its temporary.
    const std::string longest(255, 'n');
    ASSERT_EQ(safe_file_begin(&f, b().c_str(), longest.c_str(), "[T]"), 1);
    ASSERT_EQ(safe_file_commit(&f), 1);
    EXPECT_TRUE(fs::exists(base / longest));
    // No temporary is left behind by any of it.
    for (const auto& e : fs::directory_iterator(base))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(SafeFileTest, ResolveInsideFollowsOnlyLinksThatStayInside) {
    write_text(base / "inner" / "a.bin", "a");
    fs::create_symlink("inner/a.bin", base / "to_a.bin");
    std::string real;
    EXPECT_EQ(safe_file_resolve_inside(b().c_str(), (base / "to_a.bin").c_str(), &real), 1);
    EXPECT_EQ(real, fs::canonical(base / "inner" / "a.bin").string());
    EXPECT_EQ(safe_file_resolve_inside(b().c_str(), (base / "alias" / "a.bin").c_str(), &real), 1);
    EXPECT_EQ(safe_file_resolve_inside(b().c_str(), (base / "link.txt").c_str(), &real), 0);
    EXPECT_EQ(safe_file_resolve_inside(b().c_str(), (base / "away" / "victim.txt").c_str(), &real), 0);
    EXPECT_EQ(safe_file_resolve_inside(b().c_str(), b().c_str(), &real), 0);  // the directory itself
    EXPECT_EQ(safe_file_resolve_inside(b().c_str(), (base / "dangling.txt").c_str(), &real), -1);
    EXPECT_EQ(safe_file_resolve_inside(b().c_str(), (base / "gone.bin").c_str(), &real), -1);
}

// The user's own files: links are followed, but a FIFO (which would wait for a writer), a
// folder or a device is refused at once with a message; a missing file is left to the caller.
TEST_F(SafeFileTest, ReadOpensOnlyRegularFiles) {
    struct Case {
        std::string path;
        const char* text;  // what is read; null when refused or not opened
        bool reported;     // refused with the message
    };
    const Case cases[] = {
        {b() + "/plain.txt", "old\n", false},     {b() + "/link.txt", "precious\n", false},
        {b() + "/hard.txt", "precious\n", false}, {b() + "/alias/../plain.txt", "old\n", false},
        {b() + "/fifo", nullptr, true},          {b() + "/inner", nullptr, true},
        {"/dev/null", nullptr, true},            {b() + "/dangling.txt", nullptr, false},
        {b() + "/gone.txt", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FILE* f = nullptr;
        int err = 0;
        const Output o = capture([&] {
            f = safe_file_read(c.path.c_str(), "[T]");
            err = errno;
        });
        EXPECT_EQ(f != nullptr, c.text != nullptr);
        if (f) {
            char buf[64] = {};
            EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, f), std::strlen(c.text));
            EXPECT_STREQ(buf, c.text);
            std::fclose(f);
        }
        EXPECT_EQ(o.err, c.reported ? "[T] Not reading " + c.path + ": it is not a plain file\n" : "");
        if (!f && !c.reported) {
            EXPECT_EQ(err, ENOENT);
        }
    }
}

// Files of a directory: read only where they lie inside, and only when they are plain files
// with one name (a hard link may be a file from outside).
TEST_F(SafeFileTest, ReadInsideOpensOnlyPlainFilesWithOneNameInTheDirectory) {
    write_text(base / "inner" / "a.bin", "a");
    fs::create_symlink("inner/a.bin", base / "to_a.bin");
    struct Case {
        const char* name;
        int where;
        const char* why;  // the refusal's reason for -2
    };
    const Case cases[] = {
        {"plain.txt", 1, ""},
        {"to_a.bin", 1, ""},
        {"alias/a.bin", 1, ""},
        {"link.txt", 0, ""},
        {"away/victim.txt", 0, ""},
        {"hard.txt", -2, "it has more than one name (a hard link)"},
        {"fifo", -2, "it is not a plain file"},
        {"inner", -2, "it is not a plain file"},
        {"dangling.txt", -1, ""},
        {"gone.bin", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = b() + "/" + c.name;
        FILE* f = reinterpret_cast<FILE*>(1);
        std::string real;
        const Output o = capture([&] { EXPECT_EQ(safe_file_read_inside(b().c_str(), path.c_str(), &f, &real, "[T]"), c.where); });
        EXPECT_EQ(o.err, c.where == -2 ? "[T] Not reading " + path + ": " + c.why + "\n" : "");
        EXPECT_EQ(f != nullptr, c.where == 1);
        if (f) {
            EXPECT_EQ(real, fs::canonical(path).string());
            char buf[16] = {};
            EXPECT_GT(std::fread(buf, 1, sizeof buf - 1, f), 0u);
            EXPECT_EQ(buf, read_text(path));
            std::fclose(f);
        }
    }
}

}  // namespace

TEST(SafeFilePath, SplitsIntoItsFolderAndLastName) {
    struct Case {
        const char* path;
        const char* dir;
        const char* leaf;
    };
    for (const Case& c : {Case{"keybinds.ini", ".", "keybinds.ini"}, Case{"C:/temp/shot.png", "C:/temp", "shot.png"},
                          Case{"/keybinds.ini", "/", "keybinds.ini"}, Case{"a/b/", "a/b", ""}}) {
        const PathParts at = safe_file_split(c.path);
        EXPECT_EQ(at.dir, c.dir) << c.path;
        EXPECT_EQ(at.leaf, c.leaf) << c.path;
    }
}
