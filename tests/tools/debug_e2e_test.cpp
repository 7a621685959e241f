// The debug commands against the real program: it runs a synthetic cartridge in a window
// (the X server comes from the test command) with the dummy audio driver, and a client on
// 127.0.0.1:4372 inspects it, drives player 1, steps and finally quits it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/debug_client.h"
#include "tests/host/process_util.h"

using nlohmann::json;

namespace {

class DebugE2EControl : public SyntheticCartProgramTest {};

// Waits (bounded) until the history holds frame `f`.
bool wait_for_frame(DebugClient& c, long long f) {
    for (int i = 0; i < 300; ++i) {
        json h = c.ask(R"({"cmd":"history","id":1})");
        if (!h.contains("newest")) return false;
        if (h["newest"].get<long long>() >= f) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Player-1 byte recorded for frame f.
int buttons_of(DebugClient& c, long long f) {
    json j = c.ask(R"({"cmd":"get_frame","id":2,"frame":)" + std::to_string(f) + "}");
    if (!j.contains("buttons1")) return -1;
    return static_cast<int>(std::strtol(j["buttons1"].get<std::string>().c_str(), nullptr, 16));
}

// Sends `frame` and the request in one packet, so that both are handled in the same poll;
// returns the frame that handled them and the request's reply.
long long frame_and(DebugClient& c, const std::string& request, json* reply) {
    c.send_text("{\"cmd\":\"frame\",\"id\":90}\n" + request + "\n");
    json f = c.next();
    *reply = c.next();
    return f.contains("frame") ? f["frame"].get<long long>() : -1;
}

TEST_F(DebugE2EControl, CommandsAnswerInputReachesTheGameAndQuitEndsIt) {
    DebugClient& c = client();

    // A few inspection commands, in both request forms.
    json j = c.ask("ping");
    EXPECT_EQ(j["id"], 0);
    EXPECT_EQ(j["ok"], true);
    j = c.ask(R"({"cmd":"get_registers","id":31})");
    EXPECT_EQ(j["id"], 31);
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["A"].get<std::string>().size(), 4u);
    j = c.ask(R"({"cmd":"read_ram","id":32,"addr":"0x0100","len":16})");
    EXPECT_EQ(j["hex"].get<std::string>().size(), 32u);
    j = c.ask(R"({"cmd":"read_oam","id":33})");
    EXPECT_EQ(j["sprites"].size(), 64u);
    j = c.ask(R"({"cmd":"read_chr","id":34,"addr":"0","len":8192,"decode":1})");
    EXPECT_EQ(j["tiles"].size(), 512u);
    j = c.ask(R"({"cmd":"help","id":35})");
    EXPECT_EQ(j["commands"].size(), 38u);

    // An SRAM poke reads back.
    EXPECT_EQ(c.ask(R"({"cmd":"write_ram","id":36,"addr":"0x7FF0","val":"0xA5"})"), json::parse(R"({"id":36,"ok":true})"));
    EXPECT_EQ(c.ask(R"({"cmd":"read_ram","id":37,"addr":"0x7FF0"})")["hex"], "a5");

    // press: frames n give n - 1 frames of the buttons, from the frame after the request.
    json reply;
    const long long p = frame_and(c, R"({"cmd":"press","id":40,"buttons":16,"frames":4})", &reply);
    ASSERT_GE(p, 0);
    EXPECT_EQ(reply, json::parse(R"({"id":40,"ok":true})"));
    ASSERT_TRUE(wait_for_frame(c, p + 5));
    const int want_press[] = {0, 16, 16, 16, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(buttons_of(c, p + k), want_press[k]) << "frame " << p + k;

    // set_input holds (its value is hexadecimal) until clear_input.
    const long long s = frame_and(c, R"({"cmd":"set_input","id":41,"buttons":"80"})", &reply);
    EXPECT_EQ(reply, json::parse(R"({"id":41,"ok":true})"));
    ASSERT_TRUE(wait_for_frame(c, s + 3));
    const long long e = frame_and(c, R"({"cmd":"clear_input","id":42})", &reply);
    EXPECT_EQ(reply, json::parse(R"({"id":42,"ok":true})"));
    ASSERT_TRUE(wait_for_frame(c, e + 2));
    EXPECT_EQ(buttons_of(c, s), 0);
    for (long long f = s + 1; f <= e; ++f) EXPECT_EQ(buttons_of(c, f), 0x80) << "frame " << f;
    EXPECT_EQ(buttons_of(c, e + 1), 0);

    // step: the event comes with the record of the last stepped frame; the game keeps running.
    const long long st = frame_and(c, R"({"cmd":"step","id":43,"count":3})", &reply);
    EXPECT_EQ(reply, json::parse(R"({"id":43,"ok":true,"stepping":3})"));
    EXPECT_EQ(c.next(), json::parse(R"({"event":"step_done","frame":)" + std::to_string(st + 2) + "}"));
    const long long rt = frame_and(c, R"({"cmd":"run_to_frame","id":44,"frame":)" + std::to_string(st + 1000) + "}",
                                   &reply);
    ASSERT_GE(rt, st);
    // The target is far enough ahead that it cannot have passed yet.
    EXPECT_EQ(reply, json::parse(R"({"id":44,"ok":true,"running_to":)" + std::to_string(st + 1000) + "}"));
    EXPECT_EQ(c.ask(R"({"cmd":"continue","id":45})"), json::parse(R"({"id":45,"ok":true,"paused":false})"));
    const long long rt2 = frame_and(c, R"({"cmd":"run_to_frame","id":46,"frame":0})", &reply);
    EXPECT_GE(rt2, 0);
    EXPECT_EQ(reply, json::parse(R"({"id":46,"ok":false,"error":"target frame already passed"})"));
    const long long rt3 = frame_and(c, R"({"cmd":"run_to_frame","id":47,"frame":)" + std::to_string(rt + 20) + "}",
                                    &reply);
    ASSERT_LT(rt3, rt + 20) << "the program ran too far ahead for this check";
    EXPECT_EQ(reply["running_to"], rt + 20);
    EXPECT_EQ(c.next(), json::parse(R"({"event":"run_to_done","frame":)" + std::to_string(rt + 20) + "}"));

    // quit answers, then the program ends with status 0.
    EXPECT_EQ(c.ask(R"({"cmd":"quit","id":48})"), json::parse(R"({"id":48,"ok":true})"));
    RunResult r = child().finish(20);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
}

// Every command of the table (but quit) and every game command answers the running program
// with JSON: the table's replies line by line, the game's list replies as a whole. A ping
// sent behind each request marks the end of its reply.
TEST_F(DebugE2EControl, EveryCommandAnswersTheRunningProgramWithJson) {
    DebugClient& c = client();

    json help = c.ask(R"({"cmd":"help","id":1})");
    ASSERT_EQ(help["commands"].size(), 38u);
    const char* const game_commands[] = {
        "dispatch_miss_last", "brv_state", "sched_state", "sched_stack", "coroutine_info",
        "mirror_debug", "a000_trace", "bail_trace", "ppu_t_state", "last_sync",
        "disable_render_irq", "irq_scanlines", "scroll_trace", "chr_trace", "mapper_state",
        "sched_trace", "irq_state", "screenshot"};
    auto is_game = [&](const std::string& n) {
        for (const char* g : game_commands)
            if (n == g) return true;
        return false;
    };
    // Lines up to the marker ping's reply.
    auto reply_lines = [&](const std::string& name, int id) {
        c.send_text("{\"cmd\":\"" + name + "\",\"id\":" + std::to_string(id) + "}\n{\"cmd\":\"ping\",\"id\":" +
                    std::to_string(id + 100000) + "}\n");
        std::vector<std::string> lines;
        const std::string marker = "{\"id\":" + std::to_string(id + 100000) + ",\"ok\":true";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            std::string l = c.line();
            if (l.rfind(marker, 0) == 0) return lines;
            lines.push_back(l);
        }
        ADD_FAILURE() << name << ": no end of reply";
        return lines;
    };

    int id = 100;
    for (const auto& row : help["commands"]) {
        const std::string name = row["name"].get<std::string>();
        if (name == "quit" || is_game(name)) continue;
        std::vector<std::string> lines = reply_lines(name, ++id);
        ASSERT_FALSE(lines.empty()) << name;
        for (const std::string& l : lines) {
            if (l.rfind("{\"event\"", 0) == 0) continue;  // a step or run-to event may arrive
            json j = json::parse(l, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << name << ": " << l.substr(0, 300);
            EXPECT_EQ(j["id"], id) << name;
            EXPECT_TRUE(j["ok"].is_boolean()) << name;
        }
    }
    for (const char* name : game_commands) {
        std::vector<std::string> lines = reply_lines(name, ++id);
        std::string text;
        for (const std::string& l : lines) {
            EXPECT_FALSE(l.empty()) << name << ": an empty line in the reply";
            text += l + "\n";
        }
        json j = json::parse(text, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << name << ": " << text.substr(0, 300);
    }
    EXPECT_EQ(c.ask(R"({"cmd":"quit","id":9})"), json::parse(R"({"id":9,"ok":true})"));
    RunResult r = child().finish(20);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
}

// The request that used to crash the program, and the extreme numbers of every number
// argument, against the real program: each is answered with JSON and the program keeps
// running and answering.
TEST_F(DebugE2EControl, HostileNumbersAndBytesLeaveTheProgramRunning) {
    DebugClient& c = client();

    for (const char* addr : {R"("7FFFFFFFFFFFFFFF")", R"("FFFFFFFFFFFFFFFFFFFF")", "99999999999999999999"}) {
        EXPECT_EQ(c.ask(std::string(R"({"cmd":"read_chr","id":3,"addr":)") + addr + R"(,"len":16})"),
                  json::parse(R"x({"id":3,"ok":false,"error":"addr+len exceeds CHR range ($0000-$1FFF)"})x"));
    }

    struct Arg {
        const char* cmd;
        const char* key;
        const char* others;
    };
    const Arg args[] = {{"read_ram", "addr", R"("len":4)"},       {"read_ram", "len", R"("addr":"0")"},
                        {"read_ppu", "addr", R"("len":4)"},       {"dump_ram", "len", R"("addr":"0")"},
                        {"write_ram", "addr", R"("val":"0")"},    {"read_chr", "addr", R"("len":16)"},
                        {"read_chr", "len", R"("addr":"1FF0")"},  {"read_nametable", "addr", R"("x":0)"},
                        {"read_frame_ram", "frame", R"("addr":"0")"}, {"read_frame_ram", "addr", R"("frame":1)"},
                        {"restore_frame", "frame", R"("x":0)"},   {"get_frame", "frame", R"("x":0)"},
                        {"frame_range", "end", R"("start":0)"},   {"frame_timeseries", "start", R"("end":5)"},
                        {"frame_diff", "frame_b", R"("frame":1)"}, {"memory_diff", "frame", R"("x":0)"},
                        {"press", "frames", R"("buttons":0)"},    {"step", "count", R"("x":0)"},
                        {"run_to_frame", "frame", R"("x":0)"},   {"set_input", "buttons", R"("x":0)"}};
    const char* const values[] = {"0", "-1", "\"-9223372036854775808\"", "9223372036854775807",
                                  "99999999999999999999", "\"7FFFFFFFFFFFFFFF\"", "\"FFFFFFFFFFFFFFFFFFFF\""};
    int id = 1000;
    for (const Arg& a : args) {
        for (const char* v : values) {
            ++id;
            const std::string request = std::string(R"({"cmd":")") + a.cmd + R"(","id":)" + std::to_string(id) +
                                        "," + a.others + ",\"" + a.key + "\":" + v + "}";
            SCOPED_TRACE(request);
            // A ping behind each request marks the end of its reply.
            c.send_text(request + "\n{\"cmd\":\"ping\",\"id\":7}\n");
            int lines = 0;
            for (;;) {
                const std::string l = c.line();
                ASSERT_FALSE(l.empty()) << "no reply; the program has stopped: " << child().alive();
                json j = json::parse(l, nullptr, false);
                ASSERT_FALSE(j.is_discarded()) << l.substr(0, 300);
                if (j.contains("event")) continue;
                if (j["id"] == 7) break;
                EXPECT_EQ(j["id"], id);
                ++lines;
            }
            EXPECT_GE(lines, 1);
        }
    }
    EXPECT_EQ(c.ask(R"({"cmd":"clear_input","id":8})"), json::parse(R"({"id":8,"ok":true})"));
    // Bytes that are not UTF-8 come back replaced.
    EXPECT_EQ(c.ask("{\"cmd\":\"screenshot\",\"id\":9,\"path\":\"\xFF\xFE.png\"}"),
              json::parse("{\"id\":9,\"ok\":false,\"error\":\"cannot write screenshot to C:/temp/\\ufffd\\ufffd.png\"}"));
    EXPECT_TRUE(child().alive());
    EXPECT_EQ(c.ask(R"({"cmd":"quit","id":10})"), json::parse(R"({"id":10,"ok":true})"));
    RunResult r = child().finish(20);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
}

}  // namespace
