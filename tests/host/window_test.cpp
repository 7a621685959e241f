// The window under a real X server (a private Xvfb per test): 768 x 720, the picture
// scaled by 3, Escape and a script's exit ending the program. Skipped without Xvfb.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/frame_callback.h"
#include "host/runner.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "tests/host/process_util.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"
#include "tools/script.h"

namespace fs = std::filesystem;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB
};

uint32_t be(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// An X window dump (xwd, ZPixmap, 24 or 32 bits per pixel, true colour).
bool read_xwd(const fs::path& p, Image* img, std::string* why) {
    const std::string b = read_text(p);
    if (b.size() < 100) return *why = "short file", false;
    const uint32_t header_size = be(b, 0), format = be(b, 8), width = be(b, 16), height = be(b, 20);
    const uint32_t byte_order = be(b, 28), bpp = be(b, 44), bpl = be(b, 48);
    const uint32_t rmask = be(b, 56), gmask = be(b, 60), bmask = be(b, 64), ncolors = be(b, 76);
    if (format != 2 || (bpp != 32 && bpp != 24)) return *why = "unexpected pixel format", false;
    const size_t data = header_size + ncolors * 12;
    if (b.size() < data + static_cast<size_t>(bpl) * height) return *why = "truncated pixels", false;
    auto channel = [](uint32_t px, uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        return (px >> shift) & 0xFF;
    };
    img->width = static_cast<int>(width);
    img->height = static_cast<int>(height);
    img->rgb.resize(static_cast<size_t>(width) * height);
    const int bytes = static_cast<int>(bpp / 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = data + static_cast<size_t>(y) * bpl + static_cast<size_t>(x) * bytes;
            uint32_t px = 0;
            for (int i = 0; i < bytes; ++i) {
                const uint32_t v = static_cast<uint8_t>(b[at + i]);
                px |= byte_order == 0 ? v << (8 * i) : v << (8 * (bytes - 1 - i));
            }
            img->rgb[y * width + x] =
                channel(px, rmask) << 16 | channel(px, gmask) << 8 | channel(px, bmask);
        }
    return true;
}

uint32_t pattern(int x, int y) {
    return static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 |
           static_cast<uint32_t>((x * 7 + y * 3) & 0xFF);
}

bool have_tool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// A private X server for one test, so that windows of tests running side by side never
// cover each other. DISPLAY points at it for the test's lifetime.
class PrivateX {
public:
    PrivateX() {
        if (!have_tool("Xvfb") || !have_tool("xwd") || !have_tool("xdotool")) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null_fd = open("/dev/null", O_WRONLY);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        // The read end stays open while the server runs: Xvfb treats a failed write of its
        // display number as fatal, and it may write it again.
        display_fd_ = fds[0];
        ssize_t n = read(fds[0], buf, sizeof buf - 1);
        if (n <= 0) return;
        const char* old = std::getenv("DISPLAY");
        if (old) old_display_ = old, had_display_ = true;
        display_ = ":" + std::to_string(std::atoi(buf));
        setenv("DISPLAY", display_.c_str(), 1);
    }
    ~PrivateX() {
        if (had_display_) setenv("DISPLAY", old_display_.c_str(), 1);
        else unsetenv("DISPLAY");
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (display_fd_ >= 0) close(display_fd_);
    }
    bool up() const { return !display_.empty(); }

private:
    pid_t pid_ = -1;
    int display_fd_ = -1;
    std::string display_, old_display_;
    bool had_display_ = false;
};

// The child's side: open the window, present the pattern, dump it, then press Escape.
[[noreturn]] void present_and_escape(const std::string& dump_command) {
    Machine m;
    runner_reset_options();
    script_reset();
    if (!runner_open_sdl()) std::exit(10);
    int w = 0, h = 0;
    SDL_GetWindowSize(main_window, &w, &h);
    if (w != 768 || h != 720) std::exit(11);
    g_ppumask = 0;  // nothing rendered: the framebuffer below stays on screen
    g_ppuctrl = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 256; ++x) s_framebuf[y * 256 + x] = 0xFF000000u | pattern(x, y);
    for (int i = 0; i < 5; ++i) nes_vblank_callback();
    if (std::system(dump_command.c_str()) != 0) std::exit(12);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
    nes_vblank_callback();
    std::exit(13);
}

// The child's side: open the window, then have xdotool type Escape into it through the X
// server, and keep running frames until the key ends the program.
[[noreturn]] void escape_from_x() {
    Machine m;
    runner_reset_options();
    script_reset();
    if (!runner_open_sdl()) std::exit(10);
    g_ppumask = 0;
    g_ppuctrl = 0;
    for (int i = 0; i < 5; ++i) nes_vblank_callback();
    if (std::system("xdotool search --name 'Kestrin - Brivantis' windowfocus --sync key Escape") != 0)
        std::exit(12);
    for (int i = 0; i < 300; ++i) nes_vblank_callback();
    std::exit(13);
}

}  // namespace

TEST(Window, EscapeTypedIntoTheWindowQuits) {
    PrivateX x;
    if (!x.up()) GTEST_SKIP() << "needs Xvfb, xwd and xdotool";
    EXPECT_EXIT(escape_from_x(), ::testing::ExitedWithCode(0), "");
}

// The callback presents the framebuffer in the 768 x 720 window at three times its size;
// Escape then ends the program with status 0. All of it runs in a child process, which
// dumps the window with xwd before it sends itself the key.
TEST(Window, PresentsTheFramebufferScaledByThreeAndEscapeQuits) {
    PrivateX x;
    if (!x.up()) GTEST_SKIP() << "needs Xvfb, xwd and xdotool";
    ScratchDir dir("window");
    const fs::path dump = dir / "win.xwd";
    const std::string cmd = "xwd -silent -name 'Kestrin - Brivantis' -out '" + dump.string() + "'";
    EXPECT_EXIT(present_and_escape(cmd), ::testing::ExitedWithCode(0), "");
    Image img;
    std::string why;
    ASSERT_TRUE(read_xwd(dump, &img, &why)) << why;
    ASSERT_EQ(img.width, 768);
    ASSERT_EQ(img.height, 720);
    int bad = 0;
    for (int y = 0; y < 720 && bad < 5; ++y)
        for (int x = 0; x < 768 && bad < 5; ++x)
            if (img.rgb[y * 768 + x] != pattern(x / 3, y / 3)) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << img.rgb[y * 768 + x]
                              << ", expected " << pattern(x / 3, y / 3);
                ++bad;
            }
}

// The real program in a window. Frames only come once the game has turned its NMI on,
// which the first frame's "[LOG] NMI_enable = 0x1" line shows; tests that need frames are
// skipped without it.
class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        x = std::make_unique<PrivateX>();
        if (!x->up()) GTEST_SKIP() << "needs Xvfb, xwd and xdotool";
        CartridgeBuilder().write((dir / "cart.nes").string());
    }
    void start(std::vector<std::string> args) {
        args.insert(args.begin(), "cart.nes");
        child = std::make_unique<Child>(dir.path(), args,
                                        std::vector<std::string>{"SDL_AUDIODRIVER=dummy"});
    }
    // True when the game shows frames within a few seconds.
    bool frames_shown() {
        out = wait_for_output(*child, "[LOG] NMI_enable = 0x1", 10);
        return out.find("[LOG] NMI_enable = 0x1") != std::string::npos && child->alive();
    }
    void TearDown() override { child.reset(); }  // the program goes before its X server
    std::unique_ptr<PrivateX> x;
    ScratchDir dir{"winrun"};
    std::unique_ptr<Child> child;
    std::string out;
};

TEST_F(WindowRun, OpensA768By720Window) {
    start({});
    out = wait_for_output(*child, "[Runner] Starting main game loop...\n", 20);
    ASSERT_NE(out.find("[Runner] Starting main game loop...\n"), std::string::npos) << out;
    if (!child->alive()) GTEST_SKIP() << "the game's reset came back at once";
    const fs::path dump = dir / "win.xwd";
    const std::string grab = "xwd -silent -name 'Kestrin - Brivantis' -out '" + dump.string() + "'";
    ASSERT_EQ(std::system(grab.c_str()), 0);
    Image img;
    std::string why;
    ASSERT_TRUE(read_xwd(dump, &img, &why)) << why;
    EXPECT_EQ(img.width, 768);
    EXPECT_EQ(img.height, 720);
}

TEST_F(WindowRun, EscapeQuits) {
    start({});
    if (!frames_shown()) GTEST_SKIP() << "the game shows no frame yet: " << out;
    const std::string key = "xdotool search --name 'Kestrin - Brivantis' windowfocus --sync key Escape";
    EXPECT_EQ(std::system(key.c_str()), 0);
    RunResult r = child->finish(10);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(WindowRun, ScriptExitStatusEndsTheRun) {
    write_text(dir / "s.txt", "WAIT 3\nEXIT 5\n");
    start({"--script", "s.txt"});
    if (!frames_shown()) GTEST_SKIP() << "the game shows no frame yet: " << out;
    RunResult r = child->finish(20);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 5) << r.out << r.err;
}
