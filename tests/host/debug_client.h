// A client of the real program's debug port (127.0.0.1:4372) for the end-to-end tests: one
// connection, request lines out, JSON reply lines in; and the program started for such a test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/host/process_util.h"

constexpr int kDebugPort = 4372;

// Every read gives up after 10 seconds.
class DebugClient {
public:
    DebugClient() = default;
    DebugClient(const DebugClient&) = delete;
    DebugClient& operator=(const DebugClient&) = delete;
    ~DebugClient();

    // Connects, retrying while the program starts (bounded).
    bool connect_within(double seconds);
    bool connected() const { return fd_ >= 0; }
    // Sends the text as it is; false when it could not all be sent.
    bool send_text(const std::string& text);
    // The next reply line; empty when none came in time.
    std::string line();
    // The next reply line parsed (a discarded value when it is no JSON).
    nlohmann::json next();
    // One request line and its reply.
    nlohmann::json ask(const std::string& request);

private:
    int fd_ = -1;
    std::string pending_;
};

// The real program run for a test of its debug port, and a client of the port.
struct DebugProgram {
    std::unique_ptr<Child> child;  // the program last started
    DebugClient c;

    // Starts the program in `dir` with `args` (audio to the dummy driver) and waits until it
    // says whether it holds the debug port (20 seconds at most). While another program holds
    // the port (or the program says nothing), waits for the port to come free and starts the
    // program again, six starts in all. False when the program never got the port; the last
    // one started is left as it is then, running or ended.
    bool start(const std::filesystem::path& dir, const std::vector<std::string>& args);
    // Connects the client, waiting up to 15 seconds for the port to accept.
    bool connect();
    // Both of the above.
    bool start_and_connect(const std::filesystem::path& dir, const std::vector<std::string>& args);
    // Asks the program to quit when the client is connected, then waits up to `seconds` for
    // it to end and kills it after that.
    RunResult quit(double seconds);
};

// The debug port's tests on a synthetic cartridge: the program runs it in a window (the X
// server comes from the test command; skipped without) and each test starts once the game
// shows frames, with the client connected.
class SyntheticCartProgramTest : public testing::Test {
protected:
    void SetUp() override;
    Child& child() { return *program_.child; }
    DebugClient& client() { return program_.c; }

private:
    ScratchDir dir_{"debug_e2e"};
    DebugProgram program_;
};
