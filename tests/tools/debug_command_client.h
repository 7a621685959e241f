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
#include "tests/tools/loopback_client.h"
#include "tools/debug_server.h"

// Keeps the order of the keys, so a test can check it.
using ojson = nlohmann::ordered_json;

class DebugCommandTest : public testing::Test {
protected:
    void SetUp() override {
        g_debug_pause_flag = 0;
        g_debug_control = {-1, 0, 0, 0};
        ASSERT_TRUE(client_.start());
    }

    void TearDown() override {
        client_.stop();
        g_debug_pause_flag = 0;
        g_debug_control = {-1, 0, 0, 0};
    }

    void send_text(const std::string& s) { client_.send_text(s); }
    std::vector<std::string> take_lines() { return client_.take_lines(); }
    std::vector<std::string> request_lines(const std::string& text, size_t want) {
        return client_.lines(text, want);
    }

    static ojson parse(const std::string& line) { return LoopbackClient::parse<ojson>(line); }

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
    LoopbackClient client_;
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
