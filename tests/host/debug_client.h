// A client of the real program's debug port (127.0.0.1:4372) for the end-to-end tests: one
// connection, request lines out, JSON reply lines in.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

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
