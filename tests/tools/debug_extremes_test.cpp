// Hostile numbers and bytes in debug requests: every command that reads a number from the
// client answers valid JSON for values at and beyond the limits of its type, and leaves the
// machine as it was when it refuses; echoed text is always valid UTF-8.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "nes/ppu.h"
#include "tests/tools/debug_command_client.h"

namespace {

using nlohmann::json;

// Everything a debug command could change, compared as a whole.
struct MachineImage {
    std::vector<uint8_t> bytes;
    uint64_t frame = 0;
    int pause = 0;
    DebugControl control{};

    static MachineImage take() {
        MachineImage m;
        auto add = [&](const void* p, size_t n) {
            const uint8_t* b = static_cast<const uint8_t*>(p);
            m.bytes.insert(m.bytes.end(), b, b + n);
        };
        add(g_ram, sizeof g_ram);
        add(g_sram, sizeof g_sram);
        add(g_chr_ram, sizeof g_chr_ram);
        add(g_ppu_nt, sizeof g_ppu_nt);
        add(g_ppu_pal, sizeof g_ppu_pal);
        add(g_ppu_oam, sizeof g_ppu_oam);
        add(&g_cpu, sizeof g_cpu);
        m.frame = g_frame_count;
        m.pause = g_debug_pause_flag;
        m.control = g_debug_control;
        return m;
    }
    bool operator==(const MachineImage& o) const {
        return bytes == o.bytes && frame == o.frame && pause == o.pause &&
               control.input_override == o.control.input_override &&
               control.input_frames == o.control.input_frames && control.step_count == o.control.step_count &&
               control.run_to_target == o.control.run_to_target;
    }
};

// Every JSON value in the text, one after the other (replies spread over several lines are
// read as the values they form); fails the test when the text is anything else.
std::vector<json> parse_values(const std::string& text) {
    std::vector<json> values;
    std::istringstream in(text);
    for (;;) {
        in >> std::ws;
        if (in.peek() == std::char_traits<char>::eof()) break;
        json j;
        try {
            in >> j;
        } catch (const json::exception& e) {
            ADD_FAILURE() << e.what() << " in: " << text.substr(0, 400);
            break;
        }
        values.push_back(j);
    }
    return values;
}

class DebugExtremesTest : public DebugCommandTest {
protected:
    void SetUp() override {
        DebugCommandTest::SetUp();
        for (int i = 0; i < 3; ++i) run_frame();  // a short history: frames 0-2
    }

    // Sends one request and collects its reply lines until the server has been quiet a while.
    std::string reply_text(const std::string& request) {
        send_text(request + "\n");
        std::string text;
        int quiet = 0;
        for (int i = 0; i < 2000 && quiet < 5; ++i) {
            debug_server_poll();
            usleep(1000);
            auto got = take_lines();
            if (got.empty()) {
                if (!text.empty()) ++quiet;
                continue;
            }
            quiet = 0;
            for (const std::string& l : got) text += l + "\n";
        }
        return text;
    }
};

// Values at and beyond every limit the parsers could meet: zero, minus one, the 32- and
// 64-bit extremes, a number no integer type holds, words and empty text.
const char* const kExtremes[] = {"0",
                                 "-1",
                                 "2147483647",
                                 "-2147483648",
                                 "4294967295",
                                 "4294967296",
                                 "9223372036854775807",
                                 "-9223372036854775808",
                                 "99999999999999999999",
                                 "-99999999999999999999",
                                 "7FFFFFFFFFFFFFFF",
                                 "8000000000000000",
                                 "FFFFFFFFFFFFFFFFFFFF",
                                 "0xFFFFFFFF",
                                 "-0x8000000000000000",
                                 "",
                                 "zz"};

struct NumberArg {
    const char* cmd;
    const char* key;
    const char* others;  // the request's other arguments, so that only `key` is hostile
};

const NumberArg kNumberArgs[] = {
    {"read_ram", "addr", R"("len":16)"},
    {"read_ram", "len", R"("addr":"0")"},
    {"read_ppu", "addr", R"("len":16)"},
    {"read_ppu", "len", R"("addr":"1FF0")"},
    {"dump_ram", "addr", R"("len":300)"},
    {"dump_ram", "len", R"("addr":"0")"},
    {"write_ram", "addr", R"("val":"5A")"},
    {"write_ram", "val", R"("addr":"10")"},
    {"read_chr", "addr", R"("len":16)"},
    {"read_chr", "len", R"("addr":"1FF0")"},
    {"read_chr", "decode", R"("addr":"0","len":32)"},
    {"read_nametable", "addr", R"("x":0)"},
    {"read_frame_ram", "frame", R"("addr":"0","len":8)"},
    {"read_frame_ram", "addr", R"("frame":1,"len":8)"},
    {"read_frame_ram", "len", R"("frame":1,"addr":"0")"},
    {"restore_frame", "frame", R"("x":0)"},
    {"set_input", "buttons", R"("x":0)"},
    {"press", "buttons", R"("frames":3)"},
    {"press", "frames", R"("buttons":1)"},
    {"step", "count", R"("x":0)"},
    {"run_to_frame", "frame", R"("x":0)"},
    {"get_frame", "frame", R"("x":0)"},
    {"frame_range", "start", R"("end":2)"},
    {"frame_range", "end", R"("start":0)"},
    {"frame_timeseries", "start", R"("end":2)"},
    {"frame_timeseries", "end", R"("start":0)"},
    {"frame_diff", "frame", R"("frame_b":1)"},
    {"frame_diff", "frame_b", R"("frame":1)"},
    {"memory_diff", "frame", R"("region":"all")"},
};

TEST_F(DebugExtremesTest, TheReportedCrashLineIsRefusedWithTheRangeError) {
    const std::string err = "addr+len exceeds CHR range ($0000-$1FFF)";
    for (const char* addr : {R"("7FFFFFFFFFFFFFFF")", R"("FFFFFFFFFFFFFFFFFFFF")", "99999999999999999999",
                             R"("7FFFFFFFFFFFFFF8")", R"("-1")"}) {
        SCOPED_TRACE(addr);
        const std::string text =
            reply_text(std::string(R"({"cmd":"read_chr","id":5,"addr":)") + addr + R"(,"len":16})");
        EXPECT_EQ(parse(text), ojson::parse(R"({"id":5,"ok":false,"error":")" + err + "\"}"));
    }
    // The last 16 bytes are still readable, one more is not.
    EXPECT_EQ(parse(reply_text(R"({"cmd":"read_chr","id":6,"addr":"1FF0","len":16})"))["ok"], true);
    EXPECT_EQ(parse(reply_text(R"({"cmd":"read_chr","id":6,"addr":"1FF1","len":16})"))["error"], err);
}

TEST_F(DebugExtremesTest, EveryNumberArgumentAnswersJsonAndRefusalsChangeNothing) {
    for (const NumberArg& a : kNumberArgs) {
        for (const char* v : kExtremes) {
            for (bool quoted : {true, false}) {
                if (!quoted && (*v == '\0')) continue;  // a bare empty value is no value
                const std::string value = quoted ? std::string("\"") + v + "\"" : std::string(v);
                const std::string request = std::string(R"({"cmd":")") + a.cmd + R"(","id":7,)" + a.others +
                                            ",\"" + a.key + "\":" + value + "}";
                SCOPED_TRACE(request);
                const MachineImage before = MachineImage::take();
                const std::vector<json> replies = parse_values(reply_text(request));
                ASSERT_FALSE(replies.empty());
                bool refused = false;
                for (const json& r : replies) {
                    if (r.contains("event")) continue;
                    ASSERT_TRUE(r.is_object());
                    EXPECT_EQ(r["id"], 7);
                    ASSERT_TRUE(r["ok"].is_boolean());
                    if (r["ok"] == false) {
                        refused = true;
                        EXPECT_TRUE(r["error"].is_string());
                    }
                }
                if (refused) {
                    EXPECT_TRUE(MachineImage::take() == before);
                }
                // Each case starts from a quiet server.
                g_debug_pause_flag = 0;
                g_debug_control = {-1, 0, 0, 0};
            }
        }
    }
}

// A request that changes the game and whose number does not read as one, or lies outside
// what the argument takes, answers the command's error and changes nothing.
struct ChangeArg {
    const char* cmd;
    const char* key;
    const char* others;
    const char* error;
    std::vector<const char*> out_of_range;
};

TEST_F(DebugExtremesTest, RequestsThatChangeTheGameRefuseNonNumbers) {
    const ChangeArg args[] = {
        {"restore_frame", "frame", R"("x":0)", "missing frame", {"99999999999999999999", "-1"}},
        {"write_ram", "addr", R"("val":"5A")", "missing addr", {R"("100000000")", R"("-1")"}},
        {"write_ram", "val", R"("addr":"10")", "missing val", {R"("100000000")", R"("-5A")"}},
        {"set_input", "buttons", R"("x":0)", "missing buttons", {R"("100000000")", R"("-1")"}},
        {"press", "buttons", R"("frames":3)", "missing buttons", {"2147483648", "-1"}},
        {"press", "frames", R"("buttons":16)", "invalid frames", {"2147483648", "-2147483649"}},
        {"step", "count", R"("x":0)", "invalid count", {"2147483648", "-99999999999999999999"}},
        {"run_to_frame", "frame", R"("x":0)", "invalid frame", {"2147483648", "-2147483649"}},
    };
    // Neither decimal nor hexadecimal: JSON literals, words, empty text, signs and blanks.
    const char* const not_numbers[] = {"null", "true", "false", "[1]", "{}", R"("")", R"("start")", R"("xyz")",
                                       R"("0x")", R"("12g")", R"("1.5")", R"("1e+3")", R"("--1")", R"(" 7")",
                                       R"("7 ")", R"("+")", R"("-")"};
    for (const ChangeArg& a : args) {
        std::vector<const char*> values(std::begin(not_numbers), std::end(not_numbers));
        values.insert(values.end(), a.out_of_range.begin(), a.out_of_range.end());
        for (const char* v : values) {
            const std::string request = std::string(R"({"cmd":")") + a.cmd + R"(","id":8,)" + a.others + ",\"" +
                                        a.key + "\":" + v + "}";
            SCOPED_TRACE(request);
            const MachineImage before = MachineImage::take();
            const std::vector<json> replies = parse_values(reply_text(request));
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_EQ(replies[0], json({{"id", 8}, {"ok", false}, {"error", a.error}}));
            EXPECT_TRUE(MachineImage::take() == before);
        }
    }
}

// The same arguments at the edges of what they take are still carried out.
TEST_F(DebugExtremesTest, RequestsThatChangeTheGameTakeNumbersAtTheirLimits) {
    struct Case {
        std::string request;
        const char* key;  // a key the reply carries, or "" for a plain ok
    };
    const Case cases[] = {
        {R"({"cmd":"restore_frame","id":1,"frame":"2"})", "restored_frame"},
        {R"({"cmd":"write_ram","id":1,"addr":"FFFFFFFF","val":"0xFFFFFFFF"})", ""},
        {R"({"cmd":"write_ram","id":1,"addr":"0x7FF","val":"1A5"})", ""},
        {R"({"cmd":"set_input","id":1,"buttons":"FFFFFFFF"})", ""},
        {R"({"cmd":"press","id":1,"buttons":2147483647,"frames":-2147483648})", ""},
        {R"({"cmd":"step","id":1,"count":2147483647})", "stepping"},
        {R"({"cmd":"step","id":1,"count":-2147483648})", "stepping"},
        {R"({"cmd":"run_to_frame","id":1,"frame":2147483647})", "running_to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const std::vector<json> replies = parse_values(reply_text(c.request));
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies[0]["ok"], true);
        if (*c.key) EXPECT_TRUE(replies[0].contains(c.key));
        g_debug_pause_flag = 0;
        g_debug_control = {-1, 0, 0, 0};
    }
    EXPECT_EQ(g_ram[0x7FF], 0xA5);
}

// The id is echoed as a 32-bit number: larger values are clamped, anything else reads as 0.
TEST_F(DebugExtremesTest, ExtremeIdsAreEchoedClampedByEveryCommand) {
    struct IdCase {
        const char* text;
        long long echoed;
    };
    const IdCase ids[] = {{"0", 0},
                          {"-1", -1},
                          {"2147483647", 2147483647LL},
                          {"-2147483648", -2147483648LL},
                          {"9223372036854775807", 2147483647LL},
                          {"-9223372036854775808", -2147483648LL},
                          {"99999999999999999999", 2147483647LL},
                          {"\"zz\"", 0}};
    std::vector<std::string> names;
    for (int i = 0; i < kDebugCommandCount; ++i)
        if (std::strcmp(debug_server_commands()[i].name, "quit") != 0) names.push_back(debug_server_commands()[i].name);
    for (const char* g : {"dispatch_miss_last", "brv_state", "sched_state", "sched_stack", "coroutine_info",
                          "mirror_debug", "a000_trace", "bail_trace", "ppu_t_state", "last_sync", "irq_scanlines",
                          "chr_trace", "sched_trace", "irq_state", "no_such_command"})
        names.push_back(g);
    for (const std::string& name : names) {
        for (const IdCase& c : ids) {
            const std::string request = R"({"cmd":")" + name + R"(","id":)" + c.text + "}";
            SCOPED_TRACE(request);
            const std::vector<json> replies = parse_values(reply_text(request));
            ASSERT_FALSE(replies.empty());
            // Game list replies carry the id in their first value only.
            EXPECT_EQ(replies[0]["id"], c.echoed);
            g_debug_pause_flag = 0;
            g_debug_control = {-1, 0, 0, 0};
        }
    }
}

// Raw bytes of a request that are not UTF-8 come back as U+FFFD; well-formed characters
// come back unchanged.
TEST(JsonEscape, ReplacesEveryByteThatStartsNoWellFormedUtf8Sequence) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                // é
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},                          // €
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // an emoji, four bytes
        {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // bytes that never occur
        {"a\x80z", "a\xEF\xBF\xBDz"},                              // a stray continuation byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong '/'
        {"\xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong, three bytes
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short by the end
        {"\xE2\x82\"", "\xEF\xBF\xBD\xEF\xBF\xBD\\\""},            // cut short by a quote
        {"q\"\\\n\x01\x7F", "q\\\"\\\\\\n\\u0001\\u007f"},
    };
    for (const Case& c : cases) {
        char out[256];
        EXPECT_STREQ(json_escape(c.in, out, sizeof out), c.out);
        EXPECT_FALSE(json::parse(std::string("\"") + out + "\"", nullptr, false).is_discarded()) << out;
    }
    // Cutting to fit never splits a character or its replacement.
    char small[6];
    EXPECT_STREQ(json_escape("ab\xE2\x82\xAC", small, sizeof small), "ab\xE2\x82\xAC");
    EXPECT_STREQ(json_escape("abc\xE2\x82\xAC", small, sizeof small), "abc");
    EXPECT_STREQ(json_escape("abc\xFF", small, sizeof small), "abc");
}

TEST_F(DebugExtremesTest, ANonUtf8ScreenshotPathEchoesAsValidJson) {
    // The game's command answers: its directory C:/temp/ does not exist here, so the error
    // echoes the path.
    const std::string text = reply_text("{\"cmd\":\"screenshot\",\"id\":3,\"path\":\"\xFF\xFE.png\"}");
    const std::vector<json> replies = parse_values(text);
    ASSERT_EQ(replies.size(), 1u) << text;
    EXPECT_EQ(replies[0], json::parse("{\"id\":3,\"ok\":false,\"error\":\"cannot write screenshot to "
                                      "C:/temp/\\ufffd\\ufffd.png\"}"));
    // The built-in handler echoes the path it wrote.
    ojson j = call(cmd_screenshot, 4, "{\"cmd\":\"screenshot\",\"id\":4,\"path\":\"x\xC3\xA9\xFF.png\"}");
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["path"], "x\xC3\xA9\xEF\xBF\xBD.png");
}

}  // namespace
