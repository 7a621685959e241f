// Fixture for the debug commands: a machine in its power-on state, the debug server on a
// free loopback port, and one client socket. The test drives the server by polling it
// itself, optionally as part of a simulated host frame.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "tests/support/harness.h"
#include "tools/debug_server.h"

// Keeps the order of the keys, so a test can check it.
using ojson = nlohmann::ordered_json;

inline int debug_test_free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

class DebugCommandTest : public testing::Test {
protected:
    void SetUp() override {
        g_debug_pause_flag = 0;
        g_debug_control = {-1, 0, 0, 0};
        port_ = debug_test_free_port();
        testing::internal::CaptureStderr();
        debug_server_init(port_);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(err.find("listening on 127.0.0.1:" + std::to_string(port_)), std::string::npos) << err;
        client_ = socket(AF_INET, SOCK_STREAM, 0);
        int big = 1 << 20;  // long replies must fit while the server's blocking send runs
        setsockopt(client_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        ASSERT_EQ(connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 200 && !debug_server_is_connected(); ++i) {
            debug_server_poll();
            if (!debug_server_is_connected()) usleep(1000);
        }
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(debug_server_is_connected());
    }

    void TearDown() override {
        if (client_ >= 0) close(client_);
        testing::internal::CaptureStderr();
        debug_server_shutdown();
        testing::internal::GetCapturedStderr();
        g_debug_pause_flag = 0;
        g_debug_control = {-1, 0, 0, 0};
    }

    void send_text(const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = send(client_, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            off += static_cast<size_t>(n);
        }
    }

    // Complete lines the client can read right now.
    std::vector<std::string> take_lines() {
        char buf[65536];
        for (;;) {
            ssize_t n = recv(client_, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            pending_.append(buf, static_cast<size_t>(n));
        }
        std::vector<std::string> lines;
        size_t nl;
        while ((nl = pending_.find('\n')) != std::string::npos) {
            lines.push_back(pending_.substr(0, nl));
            pending_.erase(0, nl + 1);
        }
        return lines;
    }

    // Sends a request line and polls (bounded) until `want` lines have come; then polls
    // once more so that any extra line shows up too.
    std::vector<std::string> request_lines(const std::string& text, size_t want) {
        send_text(text + "\n");
        std::vector<std::string> got;
        for (int i = 0; i < 500 && got.size() < want; ++i) {
            debug_server_poll();
            auto more = take_lines();
            got.insert(got.end(), more.begin(), more.end());
            if (got.size() < want) usleep(1000);
        }
        usleep(2000);
        debug_server_poll();
        auto more = take_lines();
        got.insert(got.end(), more.begin(), more.end());
        EXPECT_EQ(got.size(), want) << text;
        return got;
    }

    static ojson parse(const std::string& line) {
        ojson j = ojson::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line.substr(0, 300);
        return j;
    }

    // A request answered by exactly one line, parsed.
    ojson request(const std::string& text) {
        auto lines = request_lines(text, 1);
        return lines.empty() ? ojson() : parse(lines[0]);
    }

    // Calls a handler directly (for built-in commands the game hook answers first) and
    // returns its one reply line, parsed.
    ojson call(DebugHandler handler, int id, const std::string& line) {
        handler(id, line.c_str());
        std::vector<std::string> got;
        for (int i = 0; i < 500 && got.empty(); ++i) {
            auto more = take_lines();
            got.insert(got.end(), more.begin(), more.end());
            if (got.empty()) usleep(1000);
        }
        usleep(2000);
        auto more = take_lines();
        got.insert(got.end(), more.begin(), more.end());
        EXPECT_EQ(got.size(), 1u) << line;
        return got.empty() ? ojson() : parse(got[0]);
    }

    // One host frame as the frame callback runs it: the override is read for player 1 before
    // the poll, the frame is recorded after it, then the counter advances. Returns what the
    // override gave player 1 (-1: none).
    int run_frame() {
        const int over = debug_server_get_input_override();
        g_controller1_buttons = over >= 0 ? static_cast<uint8_t>(over) : 0;  // no live input
        debug_server_poll();
        debug_server_record_frame();
        g_frame_count += 1;
        return over;
    }

    Machine machine_;
    int port_ = 0;
    int client_ = -1;
    std::string pending_;
};

// The object's keys in order.
inline std::vector<std::string> keys_of(const ojson& j) {
    std::vector<std::string> k;
    if (!j.is_object()) return k;
    for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
    return k;
}

// A string of the form 0x followed by exactly `digits` uppercase hex digits.
inline bool is_0x_hex(const ojson& v, int digits) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    if (s.size() != static_cast<size_t>(digits) + 2 || s.compare(0, 2, "0x") != 0) return false;
    return s.find_first_not_of("0123456789ABCDEF", 2) == std::string::npos;
}

// A string of `bytes` lowercase hex pairs.
inline bool is_hex_bytes(const ojson& v, size_t bytes) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    return s.size() == 2 * bytes && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Lowercase hex of a byte sequence.
inline std::string hex_of(const uint8_t* p, size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) s += {d[p[i] >> 4], d[p[i] & 15]};
    return s;
}
