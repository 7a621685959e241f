// In-process debug server on a free loopback port with one connected client socket: the
// test sends request lines, polls the server once per "frame" and collects reply lines.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/debug_server.h"

// 127.0.0.1 at the port.
inline sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// A port nobody listens on right now (the kernel's pick for an ephemeral bind).
inline int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// A socket connected to the loopback port, or -1; with a receive buffer of `rcvbuf` bytes
// when given (0: the system's).
inline int connect_to(int port, int rcvbuf = 0) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (rcvbuf > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_in a = loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

class LoopbackClient {
public:
    ~LoopbackClient() {
        if (fd_ >= 0) stop();
    }

    // Starts the server on a port the kernel has just handed out and connects to it.
    // Returns false (with a test failure) when either step does not work.
    bool start() {
        port_ = free_port();
        testing::internal::CaptureStderr();
        debug_server_init(port_);
        const std::string err = testing::internal::GetCapturedStderr();
        if (err.find("listening on 127.0.0.1:" + std::to_string(port_)) == std::string::npos) {
            ADD_FAILURE() << "server did not start: " << err;
            return false;
        }
        fd_ = connect_to(port_, 1 << 20);  // long replies must fit while the server's send blocks
        if (fd_ < 0) {
            ADD_FAILURE() << "connect failed";
            return false;
        }
        for (int i = 0; i < 200 && !debug_server_is_connected(); ++i) {
            debug_server_poll();
            if (!debug_server_is_connected()) usleep(1000);
        }
        if (!debug_server_is_connected()) ADD_FAILURE() << "server did not accept";
        return debug_server_is_connected() != 0;
    }

    void stop() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        testing::internal::CaptureStderr();
        debug_server_shutdown();
        testing::internal::GetCapturedStderr();
    }

    // Closes the client side only; the server notices at its next poll.
    void close_client() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    int port() const { return port_; }

    void send_text(const std::string& text) {
        size_t off = 0;
        while (off < text.size()) {
            ssize_t n = send(fd_, text.data() + off, text.size() - off, MSG_NOSIGNAL);
            if (n <= 0) {
                ADD_FAILURE() << "send failed";
                return;
            }
            off += static_cast<size_t>(n);
        }
    }

    // Complete lines the client can read right now.
    std::vector<std::string> take_lines() {
        std::vector<std::string> got;
        take(&got);
        return got;
    }

    // Sends the text plus a newline, then polls until `want` reply lines have arrived
    // (bounded); returns what arrived.
    std::vector<std::string> lines(const std::string& request, size_t want) {
        send_text(request + "\n");
        std::vector<std::string> got;
        for (int i = 0; i < 500 && got.size() < want; ++i) {
            debug_server_poll();
            take(&got);
            if (got.size() < want) usleep(1000);
        }
        // Anything beyond what was expected would show up here.
        usleep(2000);
        debug_server_poll();
        take(&got);
        EXPECT_EQ(got.size(), want) << request;
        return got;
    }

    // A one-line reply, parsed.
    nlohmann::json request(const std::string& text) {
        auto got = lines(text, 1);
        return got.empty() ? nlohmann::json() : parse(got[0]);
    }

    template <typename Json = nlohmann::json>
    static Json parse(const std::string& text) {
        Json j = Json::parse(text, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << text.substr(0, 400);
        return j;
    }

private:
    void take(std::vector<std::string>* out) {
        char buf[65536];
        for (;;) {
            ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            pending_.append(buf, static_cast<size_t>(n));
        }
        size_t nl;
        while ((nl = pending_.find('\n')) != std::string::npos) {
            out->push_back(pending_.substr(0, nl));
            pending_.erase(0, nl + 1);
        }
    }

    int port_ = 0;
    int fd_ = -1;
    std::string pending_;
};
