// --emulated asks for a reference emulator this program does not have: it says so once,
// runs natively and serves the debug protocol on the emulated mode's port.
#include <gtest/gtest.h>

#include "tests/host/process_util.h"
#include "tests/support/cartridge.h"

TEST(DebugE2EEmulated, FallsBackOnceAndServesOnTheEmulatedPort) {
    ScratchDir dir("emulated");
    CartridgeBuilder().write((dir.path() / "cart.nes").string());
    RunResult r = run_program(dir.path(), {"cart.nes", "--emulated", "--smoke", "30"}, {}, 60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(count_of(r.err, "[verify] Nestopia not compiled in, falling back to native\n"), 1u) << r.err;
    EXPECT_NE(r.err.find("[debug] TCP server listening on 127.0.0.1:4373\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("127.0.0.1:4372"), std::string::npos);
}
