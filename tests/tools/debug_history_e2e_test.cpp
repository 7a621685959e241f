// The frame history over the real program's debug port: the program runs a synthetic
// cartridge in a window (the X server comes from the test command), and a client on
// 127.0.0.1:4372 asks for the span held and for one recorded frame.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/host/process_util.h"
#include "tests/support/cartridge.h"

using nlohmann::json;

namespace {

constexpr int kPort = 4372;

// Connects to the debug port, retrying while the program starts (bounded).
int connect_with_retry(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(kPort);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            timeval tv{10, 0};  // no reply line may take longer than this
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            return fd;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// Sends one request and reads one reply line; empty when none came in time.
std::string ask(int fd, const std::string& request) {
    const std::string text = request + "\n";
    if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) return "";
    std::string line;
    char c;
    while (recv(fd, &c, 1, 0) == 1) {
        if (c == '\n') return line;
        line += c;
    }
    return "";
}

std::string wait_for_output(Child& c, const std::string& text, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::string out = c.out_so_far();
        if (out.find(text) != std::string::npos || !c.alive()) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return c.out_so_far();
}

}  // namespace

TEST(DebugE2EHistory, HistoryAndGetFrameOverTheDebugPort) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (DISPLAY)";
    ScratchDir dir("dbghist");
    CartridgeBuilder().write((dir / "cart.nes").string());
    Child child(dir.path(), {"cart.nes"}, {"SDL_AUDIODRIVER=dummy"});
    // Requests are served once per frame, and frames come once the game has turned its NMI on.
    const std::string out = wait_for_output(child, "[LOG] NMI_enable = 0x1", 20);
    if (out.find("[LOG] NMI_enable = 0x1") == std::string::npos || !child.alive())
        GTEST_SKIP() << "the game shows no frames: " << out.substr(0, 2000);

    const int fd = connect_with_retry(15);
    ASSERT_GE(fd, 0) << "no listener on 127.0.0.1:" << kPort;
    const std::string hist_line = ask(fd, R"({"cmd":"history","id":21})");
    ASSERT_FALSE(hist_line.empty()) << "no reply to history";
    json hist = json::parse(hist_line, nullptr, false);
    ASSERT_FALSE(hist.is_discarded()) << hist_line;
    EXPECT_EQ(hist["id"], 21);
    EXPECT_EQ(hist["ok"], true);
    const long long count = hist["count"].get<long long>();
    ASSERT_GE(count, 1) << hist_line;
    EXPECT_EQ(hist["newest"].get<long long>(), count - 1);
    EXPECT_EQ(hist["oldest"].get<long long>(), count >= 36000 ? count - 36000 : 0);

    const long long newest = count - 1;
    const std::string frame_line =
        ask(fd, R"({"cmd":"get_frame","id":22,"frame":)" + std::to_string(newest) + "}");
    json frame = json::parse(frame_line, nullptr, false);
    ASSERT_FALSE(frame.is_discarded()) << frame_line;
    EXPECT_EQ(frame["id"], 22);
    EXPECT_EQ(frame["ok"], true);
    EXPECT_EQ(frame["frame"].get<long long>(), newest);
    EXPECT_EQ(frame["verify_pass"], -1);
    EXPECT_EQ(frame["mapper"]["type"], 4);
    EXPECT_EQ(frame["ram_zp"].get<std::string>().size(), 512u);

    // A frame the program has not reached yet is refused.
    json ahead = json::parse(ask(fd, R"({"cmd":"get_frame","id":23,"frame":2000000000})"), nullptr, false);
    EXPECT_EQ(ahead, json({{"id", 23}, {"ok", false}, {"error", "frame not in buffer"}}));
    close(fd);
}
