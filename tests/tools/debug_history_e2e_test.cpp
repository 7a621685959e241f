// The frame history over the real program's debug port: the program runs a synthetic
// cartridge in a window (the X server comes from the test command), and a client on
// 127.0.0.1:4372 asks for the span held and for one recorded frame.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tests/host/debug_client.h"

using nlohmann::json;

class DebugE2EHistory : public SyntheticCartProgramTest {};

TEST_F(DebugE2EHistory, HistoryAndGetFrameOverTheDebugPort) {
    DebugClient& c = client();
    ASSERT_TRUE(c.send_text(R"({"cmd":"history","id":21})" "\n"));
    const std::string hist_line = c.line();
    ASSERT_FALSE(hist_line.empty()) << "no reply to history";
    json hist = json::parse(hist_line, nullptr, false);
    ASSERT_FALSE(hist.is_discarded()) << hist_line;
    EXPECT_EQ(hist["id"], 21);
    EXPECT_EQ(hist["ok"], true);
    const long long count = hist["count"].get<long long>();
    ASSERT_GE(count, 1) << hist_line;
    EXPECT_EQ(hist["newest"].get<long long>(), count - 1);
    EXPECT_EQ(hist["oldest"].get<long long>(), count >= 36000 ? count - 36000 : 0);

    const long long newest = count - 1;
    ASSERT_TRUE(c.send_text(R"({"cmd":"get_frame","id":22,"frame":)" + std::to_string(newest) + "}\n"));
    const std::string frame_line = c.line();
    json frame = json::parse(frame_line, nullptr, false);
    ASSERT_FALSE(frame.is_discarded()) << frame_line;
    EXPECT_EQ(frame["id"], 22);
    EXPECT_EQ(frame["ok"], true);
    EXPECT_EQ(frame["frame"].get<long long>(), newest);
    EXPECT_EQ(frame["verify_pass"], -1);
    EXPECT_EQ(frame["mapper"]["type"], 4);
    EXPECT_EQ(frame["ram_zp"].get<std::string>().size(), 512u);

    // A frame the program has not reached yet is refused.
    json ahead = c.ask(R"({"cmd":"get_frame","id":23,"frame":2000000000})");
    EXPECT_EQ(ahead, json({{"id", 23}, {"ok", false}, {"error", "frame not in buffer"}}));
}
