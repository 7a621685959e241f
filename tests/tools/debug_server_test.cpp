// Debug server transport over a real loopback socket: framing, the request forms, `help`,
// `ping`, errors, dropped clients, the HTTP guard, the trap line and start-up.
#include "tools/debug_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "runtime/cpu.h"
#include "tests/tools/loopback_client.h"

using nlohmann::json;

namespace {

// The third argument turns exceptions off, so malformed text comes back as a discarded value. That
// is recorded as a test failure here, and a later `at()` on the value throws, which ends the
// calling test.
json parse(const std::string& line) {
    json j = json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    return j;
}

// A server on a free port with one connected client.
class DebugServerTest : public testing::Test {
protected:
    // The pause flag and control block are process-wide, so they are put back to idle before the
    // server starts and again in TearDown; otherwise one test's settings would reach the next.
    void SetUp() override {
        g_debug_pause_flag = 0;
        // The fields are, in order, the input override (-1 for none), its frame countdown, the
        // step count and the run-to target.
        g_debug_control = {-1, 0, 0, 0};
        port_ = free_port();
        // gtest allows one stderr capture at a time and aborts on a second. connect_client() and
        // wait_disconnected() open their own, so a test must end its capture before it calls
        // either.
        testing::internal::CaptureStderr();
        debug_server_init(port_);
        init_err_ = testing::internal::GetCapturedStderr();
        ASSERT_NE(init_err_.find("[debug] TCP server listening on 127.0.0.1:" + std::to_string(port_) + "\n"),
                  std::string::npos)
            << init_err_;
        connect_client();
    }
    void TearDown() override {
        // A test that closes the socket itself sets client_ to -1. Without that, this would close
        // a descriptor number that may already belong to something else.
        if (client_ >= 0) close(client_);
        testing::internal::CaptureStderr();
        debug_server_shutdown();
        testing::internal::GetCapturedStderr();
        g_debug_pause_flag = 0;
        g_debug_control = {-1, 0, 0, 0};
    }

    // Connects a client (with a receive buffer of `rcvbuf` bytes when given) and polls until
    // the server has taken it.
    void connect_client(int rcvbuf = 0) {
        // connect() succeeds as soon as the kernel has queued the connection, before the server
        // has accepted it. The polling below performs the accept, with up to 200 tries about a
        // millisecond apart.
        client_ = connect_to(port_, rcvbuf);
        ASSERT_GE(client_, 0);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 200 && !debug_server_is_connected(); ++i) {
            debug_server_poll();
            if (!debug_server_is_connected()) usleep(1000);
        }
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(debug_server_is_connected());
    }

    // Polls until the server has noticed that its client has gone; what it said meanwhile.
    std::string wait_disconnected() {
        testing::internal::CaptureStderr();
        for (int i = 0; i < 200 && debug_server_is_connected(); ++i) {
            debug_server_poll();
            if (debug_server_is_connected()) usleep(1000);
        }
        return testing::internal::GetCapturedStderr();
    }

    void send_text(const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            // send() may take just part of the text, hence the loop. MSG_NOSIGNAL makes a closed
            // connection fail the assertion instead of raising SIGPIPE. A fatal assertion leaves
            // this helper, not the test that called it.
            ssize_t n = send(client_, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            off += static_cast<size_t>(n);
        }
    }

    // Everything the client can read right now, appended to pending_ and split into lines.
    std::vector<std::string> take_lines() {
        char buf[65536];
        for (;;) {
            ssize_t n = recv(client_, buf, sizeof buf, MSG_DONTWAIT);
            // Zero bytes means the server closed the connection in an orderly way. A negative
            // result, such as nothing to read at the moment, ends the loop without setting
            // peer_closed_.
            if (n == 0) peer_closed_ = true;
            if (n <= 0) break;
            pending_.append(buf, static_cast<size_t>(n));
        }
        std::vector<std::string> lines;
        size_t nl;
        // Text after the last newline stays in pending_ for a later call: "a\nb" gives the line
        // "a" and keeps "b" until its newline arrives.
        while ((nl = pending_.find('\n')) != std::string::npos) {
            lines.push_back(pending_.substr(0, nl));
            pending_.erase(0, nl + 1);
        }
        return lines;
    }

    // Polls once per "frame" until `want` lines have arrived (bounded).
    std::vector<std::string> poll_for(size_t want, int max_polls = 200) {
        // The result can hold more than `want` lines when several arrive together, and fewer when
        // the polls run out, so callers check its size. With a small `max_polls` the same helper
        // shows that no reply comes.
        std::vector<std::string> got;
        for (int i = 0; i < max_polls && got.size() < want; ++i) {
            debug_server_poll();
            auto more = take_lines();
            got.insert(got.end(), more.begin(), more.end());
            if (got.size() < want) usleep(1000);
        }
        return got;
    }

    // Sends one request and expects exactly one reply line. Without a reply it returns a null
    // value, on which a caller's `at()` throws.
    json request(const std::string& text) {
        send_text(text);
        auto lines = poll_for(1);
        EXPECT_EQ(lines.size(), 1u) << text;
        return lines.empty() ? json() : parse(lines[0]);
    }

    // Polls until the server has dropped the client and the client has seen the close.
    void expect_dropped() {
        // The server's state and the client's view change at different moments, so the loop waits
        // for both. take_lines() is called here because it is what notices the close and sets
        // peer_closed_.
        for (int i = 0; i < 200 && (debug_server_is_connected() || !peer_closed_); ++i) {
            debug_server_poll();
            take_lines();
            usleep(1000);
        }
        EXPECT_FALSE(debug_server_is_connected());
        EXPECT_TRUE(peer_closed_);
    }

    int port_ = 0;
    int client_ = -1;
    // Set by take_lines() and not cleared by connect_client(), so a test that reconnects and
    // checks it again has to reset it first.
    bool peer_closed_ = false;
    std::string pending_;
    std::string init_err_;
};

TEST_F(DebugServerTest, PingAnswersWithTheFrameCount) {
    // The value is larger than 32 bits can hold, so a count that was narrowed on its way into the
    // reply would fail the comparison.
    g_frame_count = 123456789012ULL;
    json j = request("ping\n");
    EXPECT_EQ(j, json::parse(R"({"id":0,"ok":true,"frame":123456789012})"));
    g_frame_count = 0;
}

TEST_F(DebugServerTest, RequestFormsNameAndId) {
    const std::string err = "unknown command (try 'help' for the full command list)";
    struct Case {
        std::string line;
        int id;
        bool ok;  // answered by ping, else the unknown-command error
    };
    // For the last two rows the cut comes first: "ping" and 59 blanks fill the 63 characters, so
    // the x is lost and the blanks then go. With 58 blanks the x is the 63rd character and stays,
    // which leaves an unknown name.
    const Case cases[] = {
        {"ping", 0, true},
        {R"({"cmd":"ping","id":42})", 42, true},
        {R"({"cmd": "ping", "id": 7})", 7, true},
        {"ping \t ", 0, true},                          // trailing blanks of a bare word go
        {"PING", 0, false},                             // names are case-sensitive
        {R"({"cmd":"PING","id":3})", 3, false},
        {R"({"cmd":"ping","id":"12abc"})", 12, true},   // leading digits only
        {R"({"cmd":"ping","id":"x"})", 0, true},        // no digits: 0
        {R"({"cmd":"ping","id":-5})", -5, true},
        {R"({"cmd":"no_such_command","id":9})", 9, false},
        // A bare line is cut to 63 characters before its trailing blanks are removed.
        {"ping" + std::string(59, ' ') + "x", 0, true},
        {"ping" + std::string(58, ' ') + "x", 0, false},
    };
    for (const Case& c : cases) {
        json j = request(c.line + "\n");
        EXPECT_EQ(j.at("id"), c.id) << c.line;
        EXPECT_EQ(j.at("ok"), c.ok) << c.line;
        if (c.ok) {
            EXPECT_TRUE(j.contains("frame")) << c.line;
        } else {
            // The whole object is compared, so an extra or missing field in the error reply also
            // fails.
            EXPECT_EQ(j, json({{"id", c.id}, {"ok", false}, {"error", err}})) << c.line;
        }
    }
}

// Unlike a bare word, a quoted value keeps its trailing blanks after the cut, so this one is
// refused. The id that follows the overlong value must still be read.
TEST_F(DebugServerTest, LongCmdValueIsLookedUpByItsFirst63Characters) {
    // Cut to 63 characters the value is "ping" and 59 blanks: not a command name.
    json j = request(R"({"cmd":"ping)" + std::string(66, ' ') + R"(","id":4})" "\n");
    EXPECT_EQ(j.at("id"), 4);
    EXPECT_EQ(j.at("ok"), false);
}

TEST_F(DebugServerTest, RequestSplitOverPacketsIsAnsweredWhenItsNewlineArrives) {
    send_text(R"({"cmd":"pi)");
    EXPECT_TRUE(poll_for(1, 5).empty());
    send_text(R"(ng","id":5})");
    // The JSON object is complete by now, yet there must be no answer: the newline ends a request,
    // not the closing brace.
    EXPECT_TRUE(poll_for(1, 5).empty());
    send_text("\n");
    auto lines = poll_for(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(parse(lines[0]).at("id"), 5);
}

TEST_F(DebugServerTest, SeveralLinesInOnePacketAreAnsweredInOnePollInOrder) {
    // This is five lines: a bare ping (id 0), a request with id 2, an empty line, one with just a
    // carriage return, and a request with id 3.
    send_text("ping\r\n{\"cmd\":\"ping\",\"id\":2}\n\n\r\n{\"cmd\":\"ping\",\"id\":3}\r\n");
    // Wait until all of it has reached the server's socket, then poll exactly once.
    usleep(20000);
    debug_server_poll();
    usleep(20000);
    // take_lines() is used instead of poll_for(), which would poll again and hide a server that
    // answers one line per poll.
    auto lines = take_lines();
    ASSERT_EQ(lines.size(), 3u);  // empty and CR-only lines are not answered
    EXPECT_EQ(parse(lines[0]).at("id"), 0);
    EXPECT_EQ(parse(lines[1]).at("id"), 2);
    EXPECT_EQ(parse(lines[2]).at("id"), 3);
    for (auto& l : lines) EXPECT_EQ(l.find('\r'), std::string::npos);
}

TEST_F(DebugServerTest, EmptyLinesProduceNoReply) {
    send_text("\n\r\n\n");
    EXPECT_TRUE(poll_for(1, 10).empty());
    EXPECT_TRUE(debug_server_is_connected());
}

TEST_F(DebugServerTest, HelpListsTheTableInOrderWithTheFixedTail) {
    // The order matters as well as the names: the loop below compares by position, and the summary
    // checks use fixed indexes, 26 for dispatch_miss_info and 37 for dump_nametables.
    const std::vector<std::string> names = {
        "ping", "help", "frame", "get_registers", "read_ram", "dump_ram", "write_ram", "read_ppu",
        "mapper_state", "read_frame_ram", "restore_frame", "set_input", "press", "clear_input",
        "pause", "continue", "step", "run_to_frame", "history", "get_frame", "frame_range",
        "frame_timeseries", "first_failure", "ppu_state", "watchdog_status", "call_stack",
        "dispatch_miss_info", "quit", "screenshot", "scroll_trace", "frame_diff", "read_nametable",
        "read_oam", "read_palette", "memory_diff", "read_chr", "scroll_info", "dump_nametables"};
    send_text(R"({"cmd":"help","id":11})" "\n");
    auto lines = poll_for(1);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& raw = lines[0];
    json j = parse(raw);
    EXPECT_EQ(j.at("id"), 11);
    EXPECT_EQ(j.at("ok"), true);
    // A fatal check, because the loop indexes the array by the expected names and must stay within
    // it.
    ASSERT_EQ(j.at("commands").size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(j["commands"][i].at("name"), names[i]) << i;
        EXPECT_FALSE(j["commands"][i].at("summary").get<std::string>().empty()) << i;
    }
    EXPECT_EQ(j["commands"][0]["summary"], "no-op connectivity check; returns ok");
    EXPECT_EQ(j["commands"][26]["summary"],
              "FIRST CHECK FOR STUCK GAMES: count + ring of call_by_address misses");
    EXPECT_EQ(j["commands"][37]["summary"], "dump all 4 nametables as hex with mirroring resolved");

    // The tail is compared with the raw text because parsing loses the order of keys and the
    // spacing, which are part of what is being fixed here.
    const std::string tail =
        R"(],"subsystems":[{"prefix":"rdb_","note":"reverse-debugger (Tier 1+): rdb_break_*, rdb_step_*, )"
        R"(rdb_watch_add/clear/list/continue, rdb_anchor_on/off/status, rdb_parked. See REVERSE_DEBUGGER.md."},)"
        R"({"prefix":"game-specific","note":"per-game extras may register additional commands via )"
        R"(game_handle_debug_cmd(). Send the bare command name to see if it responds."}]})";
    // Guards the unsigned subtraction below; a reply shorter than the tail would wrap round to a
    // huge offset and make substr() throw.
    ASSERT_GE(raw.size(), tail.size());
    EXPECT_EQ(raw.substr(raw.size() - tail.size()), tail);
    // rfind() with position 0 can match at the very start and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(raw.rfind(R"({"id":11,"ok":true,"commands":[{"name":"ping",)", 0), 0u);
}

TEST_F(DebugServerTest, CommandTableHasEveryRowWithAHandler) {
    const DebugCommand* t = debug_server_commands();
    for (int i = 0; i < kDebugCommandCount; ++i) {
        EXPECT_NE(t[i].handler, nullptr) << t[i].name;
        // Each name is compared with those before it, which covers every pair once. Two rows with
        // the same name could not be told apart by a lookup.
        for (int k = 0; k < i; ++k) EXPECT_STRNE(t[i].name, t[k].name);
    }
}

TEST_F(DebugServerTest, DroppedClientResetsOverrideAndPauseOnly) {
    // Every field the drop might touch gets a value other than its idle one, so the checks below
    // can tell a reset from a field that was left alone. The countdown of 0 makes the override
    // hold, so reading it once does not use it up.
    g_debug_control = {0x90, 0, 4, 500};
    g_debug_pause_flag = 1;
    ASSERT_EQ(debug_server_get_input_override(), 0x90);
    close(client_);
    client_ = -1;
    const std::string err = wait_disconnected();
    EXPECT_FALSE(debug_server_is_connected());
    EXPECT_NE(err.find("[debug] Client disconnected\n"), std::string::npos) << err;
    EXPECT_EQ(g_debug_pause_flag, 0);
    EXPECT_EQ(debug_server_get_input_override(), -1);
    // The step count and run-to target outlive the client; a disconnect clears just the override
    // and the pause.
    EXPECT_EQ(g_debug_control.step_count, 4);
    EXPECT_EQ(g_debug_control.run_to_target, 500u);

    // The next client is served.
    connect_client();
    EXPECT_EQ(request("ping\n").at("ok"), true);
}

TEST_F(DebugServerTest, HttpLookingLinesDropTheClient) {
    const char* lines[] = {"GET / HTTP/1.1", "POST /x HTTP/1.1", "PUT /x HTTP/1.1", "HEAD / HTTP/1.1",
                           "OPTIONS * HTTP/1.1", "Host: 127.0.0.1:4372", "host: localhost"};
    for (const char* l : lines) {
        SCOPED_TRACE(l);
        // The first pass uses the client from SetUp. Each pass ends by closing its socket, so
        // later ones connect afresh and also show that the server accepts a new client after a
        // drop.
        if (client_ < 0) connect_client();
        peer_closed_ = false;
        pending_.clear();
        // Pause and override are set to active values so that the drop has something to undo; the
        // checks below expect both back at idle.
        g_debug_pause_flag = 1;
        g_debug_control.input_override = 0x10;
        testing::internal::CaptureStderr();
        send_text(std::string(l) + "\r\nping\n");
        expect_dropped();
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(pending_.empty()) << "no reply to anything after it: " << pending_;
        EXPECT_EQ(g_debug_pause_flag, 0);
        EXPECT_EQ(g_debug_control.input_override, -1);
        close(client_);
        client_ = -1;
    }
}

TEST_F(DebugServerTest, WordsThatOnlyResembleHttpAreCommands) {
    // The word begins with GET but goes on without a blank, so matching the bare prefix would
    // wrongly drop this client.
    json j = request("GETTER\n");
    EXPECT_EQ(j.at("ok"), false);
    EXPECT_TRUE(debug_server_is_connected());
}

TEST_F(DebugServerTest, FullBufferWithoutNewlineDropsTheClient) {
    testing::internal::CaptureStderr();
    // This fills the usable buffer, one byte less than its size, without a newline. No room is
    // left for the line to be completed, so the server has to give the client up.
    send_text(std::string(kDebugRecvBufSize - 1, 'a'));
    expect_dropped();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("dropping client"), std::string::npos) << err;
}

TEST_F(DebugServerTest, LineThatJustFitsTheBufferIsAnswered) {
    // 8,190 characters and the newline fill the 8,191 bytes exactly.
    std::string line = "ping" + std::string(kDebugRecvBufSize - 2 - 4, ' ') + "\n";
    ASSERT_EQ(line.size(), static_cast<size_t>(kDebugRecvBufSize - 1));
    send_text(line);
    auto lines = poll_for(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(parse(lines[0]).at("ok"), true);
    EXPECT_TRUE(debug_server_is_connected());
}

TEST_F(DebugServerTest, SendingToAClientThatHasGoneDoesNotRaiseSigpipe) {
    struct sigaction old{}, dfl{};
    dfl.sa_handler = SIG_DFL;
    // The default action is installed explicitly, since a SIGPIPE ignored elsewhere in the process
    // would let this test pass without proving anything. The previous action is restored
    // afterwards.
    sigaction(SIGPIPE, &dfl, &old);  // a SIGPIPE would end the test program
    close(client_);
    client_ = -1;
    usleep(20000);
    // One send is not enough: the first one after the peer has closed usually succeeds and merely
    // provokes a reset. Later sends meet the broken connection, and the pauses give the reset time
    // to arrive.
    for (int i = 0; i < 5; ++i) {
        debug_server_send_line("{\"event\":\"x\"}");
        usleep(10000);
    }
    sigaction(SIGPIPE, &old, nullptr);
    wait_disconnected();
    EXPECT_FALSE(debug_server_is_connected());
}

TEST_F(DebugServerTest, ErrorTextsAreEscaped) {
    // The text mixes a quote, backslashes, a newline and a control character. An unescaped newline
    // would split the reply into two lines, and the other characters would make it invalid JSON or
    // change its text.
    send_error(8, "bad \"path\" C:\\temp\n\x01");
    auto lines = poll_for(1);
    ASSERT_EQ(lines.size(), 1u);
    json j = parse(lines[0]);
    EXPECT_EQ(j, json({{"id", 8}, {"ok", false}, {"error", "bad \"path\" C:\\temp\n\x01"}}));
}

TEST_F(DebugServerTest, SendOkAndFormattedLinesReachTheClient) {
    send_ok(31);
    // Neither call supplies a newline, yet both texts must arrive as separate lines, in the order
    // they were sent.
    debug_server_send_fmt("{\"n\":%d}", 5);
    auto lines = poll_for(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(parse(lines[0]), json::parse(R"({"id":31,"ok":true})"));
    EXPECT_EQ(parse(lines[1]).at("n"), 5);
}

TEST_F(DebugServerTest, SecondClientWaitsUntilTheFirstHasGone) {
    int second = connect_to(port_);  // queued in the backlog
    ASSERT_GE(second, 0);
    // The first client must still be served while another connection is waiting in the queue.
    EXPECT_EQ(request("ping\n").at("id"), 0);
    close(client_);
    // The waiting socket becomes client_, so that request() talks to it and TearDown closes it.
    client_ = second;
    wait_disconnected();
    testing::internal::CaptureStderr();
    // connect_client() is no use here, as it would open a third connection; this loop just polls
    // until the queued one is accepted.
    for (int i = 0; i < 200 && !debug_server_is_connected(); ++i) {
        debug_server_poll();
        usleep(1000);
    }
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(debug_server_is_connected());
    EXPECT_EQ(request(R"({"cmd":"ping","id":2})" "\n").at("id"), 2);
}

// A client that sends requests and never reads: the socket buffers between it and the
// server fill up. The server must not wait on such a client for more than a short while.
// A watchdog shuts the client's socket after 15 seconds, which releases a server that
// would wait forever (the test then fails on the time taken and on the missing log line).
class StalledClientTest : public DebugServerTest {
protected:
    void SetUp() override {
        DebugServerTest::SetUp();
        // Reconnect with a small receive buffer that does not grow, so that little is
        // taken off the server before it has to wait.
        close(client_);
        wait_disconnected();
        connect_client(4096);
        // A fatal failure inside a helper does not stop its caller, so it is checked here before
        // the watchdog is started on a socket that may not exist.
        if (HasFatalFailure()) return;
        // The thread gets its own copy of the descriptor, because the test thread may change
        // client_ while the watchdog is waiting.
        const int fd = client_;
        watchdog_ = std::thread([this, fd] {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate covers both a spurious wake-up and a done_ that was set before the
            // wait began. A true result means the test finished in time and the socket is left
            // alone.
            if (done_cv_.wait_for(lock, std::chrono::seconds(15), [this] { return done_; })) return;
            // Closed with a reset, which ends a send the server is blocked in.
            linger reset{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(fd);
            fired_ = true;
        });
    }
    void TearDown() override {
        // This has to come before the base TearDown closes the client. A watchdog still running
        // could later close a descriptor number that has been given to another socket.
        stop_watchdog();
        DebugServerTest::TearDown();
    }
    void stop_watchdog() {
        // Makes the call repeatable: the tests stop the watchdog themselves and TearDown does so
        // again. It also covers a SetUp that returned before the thread was started.
        if (!watchdog_.joinable()) return;
        {
            // Setting done_ under the mutex keeps the wake-up from being lost between the
            // watchdog's check of the predicate and its going to sleep.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        watchdog_.join();
        // When the watchdog has fired it has already closed the socket, so client_ is cleared to
        // prevent a second close. After the join its result is final.
        if (fired_) client_ = -1;
    }
    static double seconds_since(std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    }

    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    // Atomic because the test loops read it without the mutex while the watchdog thread may be
    // setting it.
    std::atomic<bool> fired_{false};
};

TEST_F(StalledClientTest, RequestsWhoseRepliesAreNeverReadDropTheClient) {
    // Each "help" line of 5 bytes asks for a reply of about 4 KB.
    std::string batch;
    while (batch.size() + 5 < static_cast<size_t>(kDebugRecvBufSize)) batch += "help\n";
    const auto start = std::chrono::steady_clock::now();
    double longest_poll = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 100 && debug_server_is_connected() && !fired_; ++i) {
        // The result is ignored on purpose: once the socket is full the send must neither block
        // nor fail the test, and a short send is fine because volume is what counts here.
        send(client_, batch.data(), batch.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        usleep(1000);
        const auto t = std::chrono::steady_clock::now();
        debug_server_poll();
        // The longest single poll is tracked apart from the total, because one long wait is what
        // would freeze the program that calls the poll.
        longest_poll = std::max(longest_poll, seconds_since(t));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const double total = seconds_since(start);
    stop_watchdog();
    EXPECT_FALSE(debug_server_is_connected());
    EXPECT_NE(err.find("[debug] Client is not reading its replies, dropping client\n"), std::string::npos) << err;
    // The bound is about a second; the margin is for a loaded machine.
    EXPECT_LT(longest_poll, 6.0);
    EXPECT_LT(total, 8.0);

    // The next client is served.
    ASSERT_GE(client_, 0);
    close(client_);
    connect_client();
    EXPECT_EQ(request(R"({"cmd":"ping","id":3})" "\n").at("id"), 3);
}

TEST_F(StalledClientTest, EventLinesToAClientThatNeverReadsDropIt) {
    // Event lines are sent from the frame recording, outside the poll.
    const std::string line = "{\"event\":\"x\",\"pad\":\"" + std::string(16000, 'p') + "\"}";
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    // Nothing polls in this loop, so the drop has to happen inside the send itself. At about 16 KB
    // a line, 2,000 lines offer up to 32 MB.
    for (int i = 0; i < 2000 && debug_server_is_connected() && !fired_; ++i) debug_server_send_line(line.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    const double total = seconds_since(start);
    stop_watchdog();
    EXPECT_FALSE(debug_server_is_connected());
    EXPECT_NE(err.find("[debug] Client is not reading its replies, dropping client\n"), std::string::npos) << err;
    // The limit lies well under the watchdog's 15 seconds, so a server that had to be released by
    // it fails here.
    EXPECT_LT(total, 6.0);
}

// --- Helpers without a socket ---------------------------------------------------------------

TEST(DebugServerKeys, JsonGetStr) {
    struct Case {
        const char* line;
        const char* key;
        const char* want;  // null: absent
    };
    // Numbers come back as their text, with or without blanks round the colon, and commas or
    // braces inside a quoted value belong to it. A string that is not closed runs to the end of
    // the line.
    const Case cases[] = {
        {R"({"cmd":"read_ram","addr":"0x0300"})", "addr", "0x0300"},
        {R"({"addr":300,"len":2})", "addr", "300"},
        {R"({"len":2 , "addr" : 12})", "addr", "12"},
        {R"({"len":2,"addr":12})", "len", "2"},
        {R"({"addr":12})", "addr", "12"},
        {R"({"path":""})", "path", ""},
        {R"({"path":"a b,c}"})", "path", "a b,c}"},
        {R"({"path":"unterminated)", "path", "unterminated"},
        {R"({"addr":1})", "len", nullptr},
        {R"({"xaddr":1})", "addr", nullptr},           // the key must stand in quotes
        {R"({"note":"id","id":5})", "id", ""},          // the quoted value matches first
    };
    for (const Case& c : cases) {
        char out[64] = "unchanged";
        const char* r = json_get_str(c.line, c.key, out, sizeof out);
        if (!c.want) {
            EXPECT_EQ(r, nullptr) << c.line;
        } else {
            // This compares addresses: on success the function returns the caller's own buffer,
            // and null stands for a missing key.
            ASSERT_EQ(r, out) << c.line;
            EXPECT_STREQ(out, c.want) << c.line;
        }
    }
    // Four bytes hold three characters and the terminator, so a value that is too long is cut and
    // still ended properly.
    char small[4];
    ASSERT_NE(json_get_str(R"({"path":"abcdef"})", "path", small, sizeof small), nullptr);
    EXPECT_STREQ(small, "abc");
}

TEST(DebugServerKeys, NumberArguments) {
    long long v = -1;
    // Hex arguments are read in base 16 with or without the prefix and the quotes, so a bare 300
    // also means 0x300, which is 768.
    for (const char* line : {R"({"addr":"0x0300"})", R"({"addr":"300"})", R"({"addr":300})",
                             R"({"addr":"0X300"})"}) {
        ASSERT_EQ(json_get_hex(line, "addr", &v), 1) << line;
        EXPECT_EQ(v, 0x300) << line;
    }
    EXPECT_EQ(json_get_hex(R"({"len":1})", "addr", &v), 0);
    ASSERT_EQ(json_get_dec(R"({"frame":"1000"})", "frame", &v), 1);
    EXPECT_EQ(v, 1000);
    ASSERT_EQ(json_get_dec(R"({"frame":"12abc"})", "frame", &v), 1);
    EXPECT_EQ(v, 12);
    // The return value tells whether the key is present, not whether it holds a number: text
    // without digits still returns 1, with the value 0.
    ASSERT_EQ(json_get_dec(R"({"frame":"x"})", "frame", &v), 1);
    EXPECT_EQ(v, 0);
}

TEST(DebugServerKeys, JsonEscapeNeverCutsAnEscapeInHalf) {
    char out[64];
    EXPECT_STREQ(json_escape("a\"b\\c\td\x7f", out, sizeof out), "a\\\"b\\\\c\\td\\u007f");
    char small[4];
    // After "ab" one byte is free besides the terminator, but the escaped quote needs two. It is
    // left out whole, and the c after it is not added either, though it alone would fit.
    EXPECT_STREQ(json_escape("ab\"c", small, sizeof small), "ab");
    EXPECT_STREQ(json_escape("é", out, sizeof out), "é");  // UTF-8 passes through
}

TEST(DebugServerTrap, PrintsOnceAndSetsThePauseFlag) {
    g_debug_pause_flag = 0;
    testing::internal::CaptureStdout();
    debug_server_request_pause("BRK at $8000 (bank=0)");
    // The flag set by the first call silences this one, so the first reason is the one reported.
    // Clearing the flag below allows the next trap to be printed.
    debug_server_request_pause("second");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[debug_server] TRAP: BRK at $8000 (bank=0) — pause set; resume via TCP `continue`\n");
    EXPECT_EQ(g_debug_pause_flag, 1);

    g_debug_pause_flag = 0;
    testing::internal::CaptureStdout();
    debug_server_request_pause(nullptr);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "[debug_server] TRAP: (no reason) — pause set; resume via TCP `continue`\n");
    g_debug_pause_flag = 0;
}

TEST(DebugServerOverride, CountsDownFramedOverrides) {
    g_debug_control = {0x10, 3, 0, 0};  // a press of three frames gives two frames of input
    EXPECT_EQ(debug_server_get_input_override(), 0x10);
    EXPECT_EQ(debug_server_get_input_override(), 0x10);
    EXPECT_EQ(debug_server_get_input_override(), -1);
    // A count of 0 otherwise means hold, so the override itself has to be cleared when the
    // countdown ends. The second -1 shows that it does not come back as a held button.
    EXPECT_EQ(debug_server_get_input_override(), -1);
    g_debug_control = {0x10, 1, 0, 0};  // one frame is cleared before it is ever used
    EXPECT_EQ(debug_server_get_input_override(), -1);
    g_debug_control = {0x80, 0, 0, 0};  // no count: holds
    for (int i = 0; i < 3; ++i) EXPECT_EQ(debug_server_get_input_override(), 0x80);
    g_debug_control = {-1, 0, 0, 0};
}

TEST(DebugServerPoll, DoesNothingWithoutAListener) {
    testing::internal::CaptureStderr();
    // Shutting down needs no earlier start and still prints its line. It also makes sure that the
    // poll and the send below run with neither a listener nor a client.
    debug_server_shutdown();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[debug] Server shut down\n");
    debug_server_poll();
    EXPECT_FALSE(debug_server_is_connected());
    debug_server_send_line("nobody listens");  // no client: nothing happens
}

// Start-up runs in a fresh process (the ring is reserved once per process).
class DebugServerStartup : public testing::Test {
protected:
    // The threadsafe style starts the test program anew for each death test, so the child does not
    // inherit a ring or a listener from tests that ran earlier.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

long resident_kb() {
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    // The file gives its figures in pages, total size first and resident size second. With
    // 4,096-byte pages, 1,000 resident pages make 4,000 KB. If it cannot be read, the result is 0.
    f >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(DebugServerStartup, RingIsReservedWithoutBeingTouched) {
    const int port = free_port();
    // 36,000 frames of 23,242 bytes are 836,712,000 bytes, or 798 MB after rounding. Growth under
    // 64 MB shows that the pages are reserved but not filled in. The child's verdict travels in
    // its exit code, and the printed growth helps to explain a failure.
    EXPECT_EXIT(
        {
            const long before = resident_kb();
            debug_server_init(port);
            const long grown = resident_kb() - before;
            const bool ok = g_frame_history != nullptr && g_frame_history_end == 0 &&
                            g_frame_history[kFrameHistorySize - 1].head[0] == 0 && grown < 64 * 1024;
            std::fprintf(stderr, "grown %ld KB\n", grown);
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Ring buffer allocated: 798 MB \\(36000 frames .* 23242 bytes\\)\n"
        "\\[debug\\] TCP server listening on 127.0.0.1:[0-9]+\n");
}

TEST_F(DebugServerStartup, PortTakenMeansNoListenerAndNoRing) {
    int holder = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one, and getsockname() below reads back which.
    // The socket remains open until the child has ended, which keeps the port occupied.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t len = sizeof a;
    getsockname(holder, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    // Recording a frame without a ring must leave the history empty and not crash. The pattern is
    // anchored at both ends, so a message about an allocated ring would fail it too.
    EXPECT_EXIT(
        {
            // The child runs the test body again, so it holds its own port.
            debug_server_init(port);
            debug_server_record_frame();
            std::_Exit(g_frame_history == nullptr && g_frame_history_end == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^\\[debug\\] Failed to bind port [0-9]+\n$");
    close(holder);
}

TEST_F(DebugServerStartup, PortZeroMeansTheDefaultPort) {
    // The default port may be in use on the machine running the test, so the pattern accepts
    // either outcome; both messages name port 4370.
    EXPECT_EXIT(
        {
            debug_server_init(0);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "(127.0.0.1:4370|bind port 4370)\n");
}

}  // namespace

// A client's screenshot name: a relative picture name is placed under the directory; any
// other name, and one longer than a name may be, is refused with its error text.
TEST(DebugScreenshotName, PlacesRelativePictureNamesAndRefusesTheRest) {
    struct Case {
        std::string name;
        const char* placed;  // null: refused
        const char* error;
    };
    // With ".png" added, the first name is exactly kDebugShotNameMax characters long and the
    // second is one longer, which tests both sides of the limit.
    const std::string longest(kDebugShotNameMax - 4, 'x'), too_long(kDebugShotNameMax - 3, 'x');
    // A ".." is refused as a whole path component, while dots inside a name such as "x..y" are
    // fine, and the extension may be in capitals. Absolute paths, drive letters, backslashes,
    // other extensions and an empty name are refused.
    const Case cases[] = {
        {"a.png", "C:/temp/a.png", nullptr},
        {"sub/./x..y.PNG", "C:/temp/sub/./x..y.PNG", nullptr},
        {longest + ".png", nullptr, nullptr},  // placed: checked by length below
        {too_long + ".png", nullptr, kDebugShotTooLongError},
        {"../a.png", nullptr, kDebugShotPathError},
        {"sub/../../a.png", nullptr, kDebugShotPathError},
        {"/tmp/a.png", nullptr, kDebugShotPathError},
        {"C:a.png", nullptr, kDebugShotPathError},
        {"a\\b.png", nullptr, kDebugShotPathError},
        {"quicksave.sav", nullptr, kDebugShotPathError},
        {"", nullptr, kDebugShotPathError},
    };
    for (const Case& c : cases) {
        // The 16 spare bytes leave room for the 8 characters of "C:/temp/" and the terminator,
        // even with the longest name allowed.
        char out[kDebugShotNameMax + 16] = "unchanged";
        const char* refused = debug_screenshot_refusal(c.name.c_str(), "C:/temp/", out, sizeof out);
        // Null means the name was accepted. It is turned into an empty string first, because a
        // std::string must not be built from a null pointer.
        EXPECT_EQ(refused ? std::string(refused) : "", c.error ? std::string(c.error) : "") << c.name;
        if (c.placed) EXPECT_STREQ(out, c.placed) << c.name;
        if (!refused && !c.placed) EXPECT_EQ(std::strlen(out), 8 + kDebugShotNameMax) << c.name;
    }
}
