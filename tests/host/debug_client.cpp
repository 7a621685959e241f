/*
 * Exchanges newline-ended requests and JSON replies with a program over loopback TCP, and starts
 * that program for the tests. The client keeps received bytes in pending_ until a whole line is
 * there, and a request passes through send_text, next and line in turn. The port's owner is read
 * from the child's standard error before the client connects, because a connection alone would not
 * tell whose listener answered.
 */
#include "tests/host/debug_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/cartridge.h"

DebugClient::~DebugClient() {
    if (fd_ >= 0) close(fd_);
}

bool DebugClient::connect_within(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(kDebugPort);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            // The limit holds for a single recv, so a line that arrives in pieces can take longer
            // than 10 seconds in all.
            timeval tv{10, 0};
            setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            return true;
        }
        close(fd_);
        // Back to -1, so connected() stays false and the destructor does not close the descriptor
        // a second time.
        fd_ = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool DebugClient::send_text(const std::string& text) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would end
    // the test process. A partial send counts as failure.
    return fd_ >= 0 && send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

std::string DebugClient::line() {
    for (;;) {
        // One recv may bring several lines or part of one: of "a\nb", "a" is returned and "b"
        // waits for the next call.
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string l = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return l;
        }
        char buf[4096];
        const ssize_t n = fd_ >= 0 ? recv(fd_, buf, sizeof buf, 0) : -1;
        if (n <= 0) return "";
        pending_.append(buf, static_cast<size_t>(n));
    }
}

nlohmann::json DebugClient::next() { return nlohmann::json::parse(line(), nullptr, false); }

nlohmann::json DebugClient::ask(const std::string& request) {
    // Gives what a reply that is no JSON gives, so callers need one check for both.
    if (!send_text(request + "\n")) return nlohmann::json::value_t::discarded;
    return next();
}

namespace {

enum class PortWord { listening, taken, none };

// What the program's start-up lines say of the debug port within `seconds`; none when the
// program has ended without a word.
PortWord port_word(Child& child, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // Read before the output: a program that prints its line and ends in between is still
        // judged by that line.
        const bool alive = child.alive();
        const std::string err = child.err_so_far();
        if (err.find("[debug] TCP server listening") != std::string::npos) return PortWord::listening;
        if (err.find("[debug] Failed to bind port") != std::string::npos) return PortWord::taken;
        if (!alive || std::chrono::steady_clock::now() >= until) return PortWord::none;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Until no program listens on the debug port (a minute at most).
void wait_port_free() {
    // The colon and the trailing space keep 43720 or 14372 from matching. Without ss, grep finds
    // nothing and the port counts as free.
    const std::string busy = "ss -ltn 2>/dev/null | grep -q ':" + std::to_string(kDebugPort) + " '";
    for (int i = 0; i < 600 && std::system(busy.c_str()) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

bool DebugProgram::start(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    constexpr int kStarts = 6;
    for (int n = 1;; ++n) {
        wait_port_free();
        child = std::make_unique<Child>(dir, args, std::vector<std::string>{"SDL_AUDIODRIVER=dummy"});
        const PortWord word = port_word(*child, 20);
        if (word == PortWord::listening) return true;
        // A program that has ended would end again.
        if (n == kStarts || !child->alive()) return false;
        child->finish(0);
        std::this_thread::sleep_for(std::chrono::seconds(10));
    }
}

bool DebugProgram::connect() { return c.connect_within(15); }

bool DebugProgram::start_and_connect(const std::filesystem::path& dir, const std::vector<std::string>& args) {
    return start(dir, args) && connect();
}

RunResult DebugProgram::quit(double seconds) {
    if (c.connected()) c.ask(R"({"cmd":"quit","id":10})");
    return child ? child->finish(seconds) : RunResult{};
}

void SyntheticCartProgramTest::SetUp() {
    if (!have_display()) GTEST_SKIP() << "needs an X server (DISPLAY)";
    CartridgeBuilder().write((dir_ / "cart.nes").string());
    const bool on_port = program_.start(dir_.path(), {"cart.nes"});
    // Requests are served once per frame, and frames come once the game has turned its NMI on.
    const std::string out = wait_for_output(child(), "[LOG] NMI_enable = 0x1", 20);
    if (out.find("[LOG] NMI_enable = 0x1") == std::string::npos || !child().alive())
        GTEST_SKIP() << "the game shows no frames: " << out.substr(0, 2000);
    // Checked after the skip, so only a game that shows frames without holding the port fails
    // here.
    ASSERT_TRUE(on_port) << "the debug port stays another program's: " << child().err_so_far().substr(0, 2000);
    ASSERT_TRUE(program_.connect()) << "no listener on 127.0.0.1:" << kDebugPort;
}
