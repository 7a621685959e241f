#include "tests/host/debug_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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
            timeval tv{10, 0};
            setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            return true;
        }
        close(fd_);
        fd_ = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool DebugClient::send_text(const std::string& text) {
    return fd_ >= 0 && send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

std::string DebugClient::line() {
    for (;;) {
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
    if (!send_text(request + "\n")) return nlohmann::json::value_t::discarded;
    return next();
}
