// Input scripts: parsing, per-command messages and the frame timing of the interpreter.
#include "tools/script.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/written.h"
#include "tests/support/capture.h"
#include "tests/support/fifo.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"
#include "tools/frame_history.h"

namespace fs = std::filesystem;

namespace {



// Writes the text as a script file and loads it; returns the load's output.
Output load_script(const TempDir& dir, const std::string& text) {
    // Each load in a test writes the same test.script, so a second load replaces the text of the
    // first.
    const std::string path = dir.file("test.script");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before script_load opens it. Writing a std::string by its length also keeps any NUL
    // bytes in the text.
    std::ofstream(path) << text;
    // ASSERT_EQ returns from the lambda only, so after a failed load the caller still gets the
    // captured output and goes on.
    return capture([&] { ASSERT_EQ(script_load(path.c_str()), 1); });
}

// One frame as the frame callback runs it: the input is read, then the script ticks.
int run_frame(uint64_t frame) {
    // The global count is set as well as the tick's argument, because code such as the state save
    // reads the global one.
    g_frame_count = frame;
    // The input is read before the tick, so a button held by the tick of frame f first shows in
    // the input of frame f + 1.
    int input = script_get_buttons();
    script_tick(frame, g_ram);
    return input;
}

// Runs frames from `first` until the script asks to exit (at most `limit` frames); returns
// the frame whose tick requested the exit, or -1.
int64_t frame_of_exit(uint64_t first, int limit) {
    // The limit keeps a script that is still waiting from looping here for good; the caller then
    // sees -1.
    for (int i = 0; i < limit; ++i) {
        run_frame(first + i);
        // A status of 0 is an exit request too, hence the test for >= 0; -1 means that none was
        // made.
        if (script_check_exit() >= 0) return static_cast<int64_t>(first + i);
    }
    return -1;
}

// Gives each test its own temporary directory, cleared RAM and a frame count of 0, and drops the
// script afterwards, since the interpreter's state is global and would reach the next test. g_sram
// is not cleared here, so a test that relies on its bytes sets them first.
class ScriptTest : public testing::Test {
protected:
    void SetUp() override {
        std::memset(g_ram, 0, sizeof g_ram);
        g_turbo = 0;
        g_frame_count = 0;
    }
    void TearDown() override {
        script_reset();
        script_set_screenshot_prefix(nullptr);
        g_turbo = 0;
        g_zapper_trigger = 0;
    }
    TempDir dir;
};

}  // namespace

// Covers how arguments are stored, one line per form: command and button names in either case,
// surrounding blanks, optional arguments, and text cut at a '#'. Loading alone must leave both the
// error output empty and the count at 21.
TEST_F(ScriptTest, EachLineIsStoredAsItsCommand) {
    Output o = load_script(dir,
                           "WAIT 5\n"
                           "hold a\n"
                           "  RELEASE Start   \n"
                           "TURBO on\n"
                           "TURBO 1\n"
                           "SCREENSHOT shot.png\n"
                           "SCREENSHOT\n"
                           "LOG hello # world\n"
                           "EXIT 3\n"
                           "EXIT\n"
                           "WAIT_RAM8 7FF 00\n"
                           "WAIT_RAM8 800 0x1F\n"
                           "ASSERT_RAM8 0x10 AB lives left\n"
                           "WRITE_RAM8 123 45\n"
                           "WRITE_SRAM8 3FFF 9\n"
                           "DUMP_RAM 7F8 120\n"
                           "SAVE_STATE a#b.sav\n"
                           "load_state b.sav\n"
                           "TRIGGER 10 20\n"
                           "TRIGGER 5\n"
                           "TRIGGER_OFF\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "[Script] Loaded 21 commands from " + dir.file("test.script") + "\n");

    // `first` holds the wait count, exit status, address or x position; `second` holds the button
    // mask, byte value, dump length or y position.
    struct Want {
        uint32_t type, first;
        uint8_t second;
        const char* text;
    };
    // Addresses are masked to the size of the memory: RAM 800 & 7FF gives 0, SRAM 3FFF & 1FFF
    // gives 1FFF. A dump length is hexadecimal and keeps its low byte, so 120 becomes 0x20.
    // TRIGGER takes decimal numbers, and with y left out both coordinates become 128,120, dropping
    // the 5. TURBO 1 is stored as off; only the word "on" is seen here to turn it on.
    const Want want[] = {
        {kScriptWait, 5, 0, ""},          {kScriptHold, 0, 0x80, ""},
        {kScriptRelease, 0, 0x10, ""},    {kScriptTurboOn, 0, 0, ""},
        {kScriptTurboOff, 0, 0, ""},      {kScriptScreenshot, 0, 0, "shot.png"},
        {kScriptScreenshot, 0, 0, ""},    {kScriptLog, 0, 0, "hello"},
        {kScriptExit, 3, 0, ""},          {kScriptExit, 0, 0, ""},
        {kScriptWaitRam8, 0x7FF, 0, ""},  {kScriptWaitRam8, 0, 0x1F, ""},
        {kScriptAssertRam8, 0x10, 0xAB, "lives left"},
        {kScriptWriteRam8, 0x123, 0x45, ""},
        {kScriptWriteSram8, 0x1FFF, 9, ""},
        {kScriptDumpRam, 0x7F8, 0x20, ""},
        {kScriptSaveState, 0, 0, "a"},    {kScriptLoadState, 0, 0, "b.sav"},
        {kScriptTrigger, 10, 20, ""},     {kScriptTrigger, 128, 120, ""},
        {kScriptTriggerOff, 0, 0, ""},
    };
    // Stops the test on a wrong count, since the loop below indexes `want` by the number of
    // commands loaded.
    ASSERT_EQ(script_command_count(), static_cast<int>(std::size(want)));
    for (int i = 0; i < script_command_count(); ++i) {
        const ScriptCommand* c = script_command_at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(c->type, want[i].type);
        EXPECT_EQ(c->first, want[i].first);
        EXPECT_EQ(c->second, want[i].second);
        EXPECT_STREQ(c->text, want[i].text);
    }
}

// A command that lacks a required argument is reported like an unknown word and not stored, while
// a bad button name still leaves a HOLD in the table. Names are reported in upper case, as "jump"
// shows; blank and comment lines are silent.
TEST_F(ScriptTest, UnknownCommandsAreSkippedAndUnknownButtonsStoredAsZero) {
    Output o = load_script(dir, "HOLD\nHOLD Z\njump 3\nWAIT_RAM8 10\n\n   # comment only\nDUMP_RAM 10\n");
    EXPECT_EQ(o.err,
              "[Script] Unknown command: HOLD\n"
              "[Script] Unknown button: Z\n"
              "[Script] Unknown command: JUMP\n"
              "[Script] Unknown command: WAIT_RAM8\n"
              "[Script] Unknown command: DUMP_RAM\n");
    ASSERT_EQ(script_command_count(), 1);
    EXPECT_EQ(script_command_at(0)->type, kScriptHold);
    // The mask is 0, so running this HOLD would add no button.
    EXPECT_EQ(script_command_at(0)->second, 0);
}

// A table filled exactly, followed by a line that is no command, still loads: neither the refusal
// tested next nor an unknown-command message appears.
TEST_F(ScriptTest, OnlyTheFirst4096CommandsAreRead) {
    std::string text;
    for (int i = 0; i < kScriptMaxCommands; ++i) text += "LOG line\n";
    text += "NOT_A_COMMAND\n";
    Output o = load_script(dir, text);
    // The number is written out, so changing kScriptMaxCommands fails here.
    EXPECT_EQ(script_command_count(), 4096);
    EXPECT_EQ(o.err, "");  // the line after the last command is never parsed
}

// A script with more commands than the table holds is refused as a whole: it would
// otherwise end early, with status 0, before its last commands ever ran.
TEST_F(ScriptTest, AScriptOverTheCommandLimitIsRefused) {
    std::string text;
    for (int i = 0; i < kScriptMaxCommands; ++i) text += "LOG line\n";
    // EXIT 7 is command number 4097, the one that is too many.
    text += "# comments and blank lines after the last command do not count\n\nEXIT 7\n";
    const std::string path = dir.file("long.script");
    std::ofstream(path) << text;
    // Calls script_load directly, because load_script asserts that loading succeeds.
    Output o = capture([&] { EXPECT_EQ(script_load(path.c_str()), 0); });
    EXPECT_EQ(o.err, "[Script] " + path + " has more than 4096 commands: not loaded\n");
    EXPECT_EQ(o.out, "");
    // -1 is the answer without a script, where a loaded one gives a button mask of 0 or more. None
    // of the 4096 commands that would fit may stay behind.
    EXPECT_EQ(script_get_buttons(), -1);
    EXPECT_EQ(script_command_count(), 0);
    // A tick after the refusal must not complete an empty script either, which would request exit
    // status 0.
    o = capture([] { run_frame(1); });
    EXPECT_EQ(script_check_exit(), -1);
}

// A line longer than the 255-character buffer: its rest is dropped with a warning, never
// read as a line of its own.
TEST_F(ScriptTest, TheRestOfAnOverlongLineIsDroppedWithAWarning) {
    // The comment fills the buffer exactly, so if the rest were read as a new line, EXIT 7 would
    // become a command of its own.
    const std::string comment = "# " + std::string(253, 'x');  // 255 characters
    const std::string log = "LOG " + std::string(251, 'y');      // 255 characters
    Output o = load_script(dir, comment + "EXIT 7\n" + log + "EXIT 9\n" + log + "\n" + log + "   \nWAIT 2\n");
    const std::string file = dir.file("test.script");
    EXPECT_EQ(o.err,
              "[Script] Line 1 of " + file + " is longer than 255 characters: the rest of it is ignored\n"
              "[Script] Line 2 of " + file + " is longer than 255 characters: the rest of it is ignored\n");
    ASSERT_EQ(script_command_count(), 4);  // the three LOG lines (one of them cut) and WAIT
    for (int i = 0; i < 3; ++i) EXPECT_EQ(script_command_at(i)->type, kScriptLog) << i;
    EXPECT_EQ(script_command_at(3)->type, kScriptWait);
    EXPECT_EQ(script_command_at(3)->first, 2u);
    int64_t exit_frame = -1;
    capture([&] { exit_frame = frame_of_exit(0, 10); });
    // The three LOG lines and the start of WAIT 2 fall in frame 0, and the script completes one
    // frame later. Status 0 shows that neither EXIT 7 nor EXIT 9 was run.
    EXPECT_EQ(exit_frame, 1);
    EXPECT_EQ(script_check_exit(), 0);
}

// A NUL byte does not end a line: the line holding it is refused with a warning of its own,
// and the line after it is read and run as written.
TEST_F(ScriptTest, ALineWithANulByteIsRefusedAndTheNextLineRuns) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        int line;     // the line reported
        int status;   // the exit status the script ends with
    };
    const std::string log = "LOG " + std::string(251, 'y');  // 255 characters
    // The s suffix builds each string with its full length; a plain literal converted to
    // std::string would end at the first NUL and the case would lose its point. In the third case,
    // text read only up to the NUL would be a valid EXIT with status 0 instead of 6.
    const Case cases[] = {
        {"TURBO ON\nWAIT 5\nLOG a\0b\nEXIT 3\nEXIT 5\n"s, 3, 3},
        {"\0\nEXIT 4\n"s, 1, 4},
        {"EXIT\0 9\nEXIT 6\n"s, 1, 6},
        {"WAIT 2 # a\0b\nEXIT 7\n"s, 1, 7},             // in a comment
        {log + "zz\0\nEXIT 8\n"s, 1, 8},                 // beyond the 255 characters kept
        {"EXIT 2\nLOG \0"s, 2, 2},                       // the last line, with no newline
    };
    const std::string file = dir.file("test.script");
    // No reset is needed between cases: a successful load starts the new script afresh, without
    // the exit request of the last one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Output o = load_script(dir, c.text);
        // The whole error output is compared, so the overlong line with a NUL gets this message
        // alone, without the length warning.
        EXPECT_EQ(o.err, "[Script] Line " + std::to_string(c.line) + " of " + file +
                             " contains a NUL byte: the line is ignored\n");
        // The longest case has WAIT 5, which exits in frame 4, well within the ten frames.
        capture([] { frame_of_exit(0, 10); });
        EXPECT_EQ(script_check_exit(), c.status);
    }
    load_script(dir, "TURBO ON\nWAIT 5\nLOG a\0b\nEXIT 3\nEXIT 5\n"s);
    // Five lines give four commands: the refused LOG leaves no gap, so index 2, right after the
    // WAIT, is EXIT 3.
    ASSERT_EQ(script_command_count(), 4);
    EXPECT_EQ(script_command_at(2)->type, kScriptExit);
    EXPECT_EQ(script_command_at(2)->first, 3u);
}

// A file name that does not fit the command's 127-character field is refused when the script
// is loaded, never stored cut; a name that fits exactly is kept whole.
TEST_F(ScriptTest, ANameLongerThanTheFieldIsRefusedAtLoad) {
    // One length on each side of the limit: 127 characters must be kept whole, 128 refused.
    const std::string fits(127, 'n'), too_long(128, 'n');
    struct Case {
        const char* command;
        uint32_t type;
    };
    const Case cases[] = {{"SAVE_STATE", kScriptSaveState},
                          {"load_state", kScriptLoadState},
                          {"SCREENSHOT", kScriptScreenshot}};
    const std::string file = dir.file("test.script");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string upper = c.command;
        // The message gives the command in upper case even when the script has it in lower case.
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // The extra blanks and the trailing comment are not part of the name, which is 128
        // characters on its own.
        Output o = load_script(dir, std::string(c.command) + " " + fits + "\n" + c.command + "   " + too_long +
                                        " # comment\nEXIT 1\n");
        EXPECT_EQ(o.err, "[Script] Line 2 of " + file + ": the name given to " + upper +
                             " is longer than 127 characters: the command is ignored\n");
        EXPECT_EQ(o.out, "[Script] Loaded 2 commands from " + file + "\n");
        ASSERT_EQ(script_command_count(), 2);
        EXPECT_EQ(script_command_at(0)->type, c.type);
        EXPECT_EQ(script_command_at(0)->text, fits);
        EXPECT_EQ(script_command_at(1)->type, kScriptExit);
    }
}

// An empty script still counts as loaded: no exit is requested until its first tick, which finds
// nothing to run, reports completion and sets status 0.
TEST_F(ScriptTest, AScriptOfCommentsCompletesInItsFirstTick) {
    load_script(dir, "# nothing\n\n   \t\n");
    EXPECT_EQ(script_command_count(), 0);
    EXPECT_EQ(script_check_exit(), -1);
    Output o = capture([] { run_frame(7); });
    EXPECT_EQ(o.out, "[Script] Script complete at frame 7\n");
    EXPECT_EQ(script_check_exit(), 0);
    o = capture([] { run_frame(8); });  // finished: later ticks do nothing
    EXPECT_EQ(o.out, "");
}

// Both ways of having no script, after a reset and after a failed load, must leave input and exit
// status at -1, so that a caller can tell this from a script that holds no button or has finished
// with 0.
TEST_F(ScriptTest, WithoutAScriptNothingHappens) {
    script_reset();
    EXPECT_EQ(script_get_buttons(), -1);
    Output o = capture([] { script_tick(5, g_ram); });
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(script_check_exit(), -1);

    const std::string missing = dir.file("missing.script");
    o = capture([&] { EXPECT_EQ(script_load(missing.c_str()), 0); });
    EXPECT_EQ(o.err, "[Script] Cannot open: " + missing + "\n");
    EXPECT_EQ(script_get_buttons(), -1);
}

// What stands at the script's name (--script): a FIFO or a folder is refused at once with a
// message; a link to the user's script is read.
TEST_F(ScriptTest, OnlyARegularFileOrALinkToOneIsLoaded) {
    // Status 3 below proves that the link was followed to this file.
    std::ofstream(dir.file("mine.script")) << "EXIT 3\n";
    const struct {
        const char* what;
        Planted kind;
    } cases[] = {{"fifo", Planted::kFifo}, {"folder", Planted::kFolder}, {"link to a script", Planted::kLink}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(c.what);
        const PlantedAt planted(c.kind, path, dir.file("mine.script"));
        ASSERT_TRUE(planted.made());
        // An ordinary blocking open of a FIFO without a writer waits for one, so a loader that did
        // not refuse it first would hang the test here.
        const Output o = capture([&] { EXPECT_EQ(script_load(path.c_str()), c.kind == Planted::kLink ? 1 : 0); });
        if (c.kind == Planted::kLink) {
            EXPECT_EQ(o.err, "");
            // The script has no WAIT, so its exit comes in the very first frame run.
            capture([] { EXPECT_EQ(frame_of_exit(1, 3), 1); });
            EXPECT_EQ(script_check_exit(), 3);
        } else {
            EXPECT_EQ(o.err, "[Script] Not reading " + path + ": it is not a plain file\n[Script] Cannot open: " + path +
                                 "\n");
            EXPECT_EQ(script_get_buttons(), -1);
        }
        // Each case starts without a script, so the -1 checked after a refusal does not depend on
        // the case before.
        script_reset();
    }
}

// WAIT 5 begun in frame 0 lets RELEASE run in frame 4. Input is read before the tick, so frame 0
// still gives 0, frames 1 to 4 give 0x80, and the release in tick 4 comes too late to change that
// frame's input.
TEST_F(ScriptTest, HoldWaitReleaseGivesTheGameFourFramesOfA) {
    load_script(dir, "HOLD A\nWAIT 5\nRELEASE A\n");
    std::vector<int> inputs;
    Output o = capture([&] {
        // The exit check ends the loop after frame 4, which is why five inputs are expected and
        // not eight.
        for (uint64_t f = 0; f < 8 && script_check_exit() < 0; ++f) inputs.push_back(run_frame(f));
    });
    EXPECT_EQ(inputs, (std::vector<int>{0, 0x80, 0x80, 0x80, 0x80}));
    EXPECT_EQ(o.out,
              "[Script] HOLD 80 (held=80)\n"
              "[Script] RELEASE 80 (held=00)\n"
              "[Script] Script complete at frame 4\n");
}

// The held mask is built up bit by bit: 80, then 80|40 = C0, then C0|01 = C1, and releasing 80
// leaves 41. The four commands share one tick, since none of them waits.
TEST_F(ScriptTest, HoldAndReleaseCombineButtons) {
    load_script(dir, "HOLD A\nHOLD b\nHOLD right\nRELEASE a\n");
    Output o = capture([] { run_frame(0); });
    EXPECT_EQ(o.out,
              "[Script] HOLD 80 (held=80)\n"
              "[Script] HOLD 40 (held=C0)\n"
              "[Script] HOLD 01 (held=C1)\n"
              "[Script] RELEASE 80 (held=41)\n"
              "[Script] Script complete at frame 0\n");
    // Completion does not let go of the buttons: the mask is still reported afterwards.
    EXPECT_EQ(script_get_buttons(), 0x41);
}

// Frames are counted from the one in which the WAIT begins, so WAIT 3 begun in frame 100 lets LOG
// run in 102. Counts of 1 or less cost no frame, and a negative number too large for 32 bits must
// not wrap into a long wait.
TEST_F(ScriptTest, WaitLetsTheNextCommandRunNMinusOneFramesLater) {
    struct Case {
        const char* count;
        int64_t delay;
    };
    const Case cases[] = {{"-5", 0}, {"-99999999999", 0}, {"0", 0}, {"1", 0},
                          {"2", 1},  {"3", 2},            {"10", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        load_script(dir, std::string("WAIT ") + c.count + "\nLOG go\n");
        int64_t at = -1;
        Output o = capture([&] { at = frame_of_exit(100, 50); });
        EXPECT_EQ(at, 100 + c.delay);
        EXPECT_EQ(o.out, "[Script] go\n[Script] Script complete at frame " + std::to_string(at) + "\n");
    }
}

// A satisfied wait runs on within the same tick, so "after" is printed in frame 12, where the
// second wait also begins. That one names 800, which is masked to 000 and so matches the byte set
// before frame 13.
TEST_F(ScriptTest, WaitRam8GoesOnInTheFrameTheByteMatches) {
    load_script(dir, "WAIT_RAM8 7FF 05\nLOG after\nWAIT_RAM8 800 07\nLOG masked\n");
    Output o = capture([] {
        run_frame(10);
        run_frame(11);
        g_ram[0x7FF] = 5;
        run_frame(12);
        g_ram[0x000] = 7;
        run_frame(13);
    });
    EXPECT_EQ(o.out,
              "[Script] WAIT_RAM8 $7FF==05 satisfied at frame 12\n"
              "[Script] after\n"
              "[Script] WAIT_RAM8 $000==07 satisfied at frame 13\n"
              "[Script] masked\n"
              "[Script] Script complete at frame 13\n");
}

TEST_F(ScriptTest, WaitRam8TimesOut1801FramesAfterItBegan) {
    load_script(dir, "WAIT_RAM8 10 01\nLOG next\n");
    g_ram[0x10] = 0x42;
    Output o = capture([] {
        // Frames 50 to 1850 are 1801 silent ticks: a difference of exactly 1800 is still within
        // the limit.
        for (uint64_t f = 50; f <= 50 + 1800; ++f) run_frame(f);
    });
    EXPECT_EQ(o.out + o.err, "");
    // 1851 - 50 = 1801 is the first difference over the limit.
    o = capture([] { run_frame(1851); });
    EXPECT_EQ(o.err, "[Script] WAIT_RAM8 $010==01 TIMEOUT (got 42)\n");
    EXPECT_EQ(o.out, "");
    // Unlike a match, a timeout ends its tick, so LOG runs one frame later. The script goes on
    // despite the error.
    o = capture([] { run_frame(1852); });
    EXPECT_EQ(o.out, "[Script] next\n[Script] Script complete at frame 1852\n");
}

// 820 is masked to 020, so both asserts read the same byte, 7. A pass goes to standard output and
// a failure to standard error, and the status stays 0 after either. The blank at the end of the OK
// line stands before the empty message text.
TEST_F(ScriptTest, AssertReportsWithoutChangingTheExitStatus) {
    load_script(dir, "ASSERT_RAM8 20 7\nASSERT_RAM8 820 8 lives after the boss\n");
    g_ram[0x20] = 7;
    Output o = capture([] { run_frame(3); });
    EXPECT_EQ(o.out, "[Script] ASSERT OK: $020==07 \n[Script] Script complete at frame 3\n");
    EXPECT_EQ(o.err, "[Script] ASSERT FAIL: $020 expected 08 got 07 lives after the boss\n");
    EXPECT_EQ(script_check_exit(), 0);
}

// A script's SRAM write is in the frame history's next record.
TEST_F(ScriptTest, SramWriteReachesTheNextRecord) {
    // Keeps whatever the allocation prints out of the test log.
    testing::internal::CaptureStderr();
    ASSERT_EQ(frame_history_allocate(), 1);
    testing::internal::GetCapturedStderr();
    load_script(dir, "WRITE_SRAM8 0123 5A\n");
    g_sram[0x123] = 0;
    // The test pokes g_sram directly and therefore marks the byte itself; for the script's write
    // in frame 701 the test adds no mark, so the new value must reach the record through the
    // command alone.
    runtime_mark_sram_written(0x123);
    g_frame_count = 700;
    debug_server_record_frame();
    // run_frame moves the count to 701, so the record written next is filed under that frame and
    // the one of 700 keeps the old byte.
    capture([] { run_frame(701); });
    debug_server_record_frame();
    // Kept on the heap because a record holds whole copies of the machine's memories.
    auto record = std::make_unique<FrameRecord>();
    ASSERT_TRUE(frame_history_read(700, record.get()));
    EXPECT_EQ(record->sram[0x123], 0);
    ASSERT_TRUE(frame_history_read(701, record.get()));
    EXPECT_EQ(record->sram[0x123], 0x5A);
    // TearDown leaves the frame count alone, so it is put back here.
    g_frame_count = 0;
}

TEST_F(ScriptTest, WritesAndDumpsPrintTheirLines) {
    // Addresses are masked before use: 805 writes RAM 005, and 2010 writes SRAM offset 0010,
    // printed as $6010. The dump from 7F8 announces 0x20 bytes but stops at the end of RAM after
    // eight. Length 12 is hexadecimal, giving 18 bytes in rows of 16 and 2.
    load_script(dir, "WRITE_RAM8 805 AA\nWRITE_SRAM8 2010 BB\nDUMP_RAM 7F8 20\nDUMP_RAM 0 12\n");
    // Each byte equals the low byte of its address, so a dump row shows where it was read from;
    // the AA at 005 then proves that the write ran before the dump.
    for (int i = 0; i < 0x800; ++i) g_ram[i] = static_cast<uint8_t>(i);
    g_sram[0x10] = 0;
    Output o = capture([] { run_frame(0); });
    EXPECT_EQ(g_ram[5], 0xAA);
    EXPECT_EQ(g_sram[0x10], 0xBB);
    EXPECT_EQ(o.out,
              "[Script] WRITE_RAM8 $005=AA\n"
              "[Script] WRITE_SRAM8 $6010=BB\n"
              "[Script] DUMP_RAM $7F8-817:\n"
              "  $7F8: F8 F9 FA FB FC FD FE FF\n"
              "[Script] DUMP_RAM $000-011:\n"
              "  $000: 00 01 02 03 04 AA 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
              "  $010: 10 11\n"
              "[Script] Script complete at frame 0\n");
}

TEST_F(ScriptTest, DumpLengthZeroMeans256Bytes) {
    load_script(dir, "DUMP_RAM 100 0\n");
    Output o = capture([] { run_frame(0); });
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(o.out.rfind("[Script] DUMP_RAM $100-1FF:\n  $100:", 0), 0u);
    size_t rows = 0;
    // Searching on from p + 1 finds each row start once; 256 bytes at 16 to a row make 16.
    for (size_t p = o.out.find("\n  $"); p != std::string::npos; p = o.out.find("\n  $", p + 1)) ++rows;
    EXPECT_EQ(rows, 16u);
    EXPECT_NE(o.out.find("\n  $1F0:"), std::string::npos);
}

TEST_F(ScriptTest, ExitEndsTheScriptWithItsStatus) {
    struct Case {
        const char* line;
        int status;
    };
    // A negative status is handed on as the shell would see it, and never as success; one
    // above 255 (whose low byte could be 0) becomes 255.
    const Case cases[] = {{"EXIT 3", 3},       {"EXIT", 0},         {"EXIT -1", 255},
                          {"EXIT -2", 254},    {"EXIT -256", 255},  {"EXIT 255", 255},
                          {"EXIT 256", 255},   {"EXIT 512", 255},   {"EXIT 257", 255},
                          {"EXIT 99999999999", 255}};
    // -2 keeps its low byte, 254, but the low byte of -256 is 0, which would read as success, so
    // it becomes 255. 257 also becomes 255, not 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        load_script(dir, std::string(c.line) + "\nLOG never\n");
        Output o = capture([] { run_frame(9); });
        EXPECT_EQ(o.out, "[Script] EXIT " + std::to_string(c.status) + " at frame 9\n");
        EXPECT_EQ(script_check_exit(), c.status);
        o = capture([] { run_frame(10); });  // nothing runs after the exit request
        EXPECT_EQ(o.out, "");
    }
}

TEST_F(ScriptTest, ScreenshotNamesAndTheirDirectory) {
    // Each WAIT 2 puts the next command one frame later, so the first frame asks for two pictures
    // and the other four for one each.
    load_script(dir,
                "SCREENSHOT\nSCREENSHOT /abs/x.png\nWAIT 2\n"
                "SCREENSHOT\nWAIT 2\n"
                "SCREENSHOT rel.png\nWAIT 2\n"
                "SCREENSHOT \\\\share\\y.png\nWAIT 2\n"
                "SCREENSHOT D:/z.png\nWAIT 2\n");
    script_set_screenshot_prefix("run_");
    std::vector<std::string> names;
    Output o = capture([&] {
        for (uint64_t f = 0; f < 5; ++f) {
            run_frame(f);
            char buf[256];
            // Every screenshot of the frame, in the order of the script; each taken once.
            while (script_wants_screenshot(buf, sizeof buf)) names.push_back(buf);
            EXPECT_EQ(script_wants_screenshot(buf, sizeof buf), 0);
        }
    });
    // The prefix goes into generated names only, and their number advances only for them, hence
    // 000 and 001 around /abs/x.png. A relative name gets the directory; names starting with a
    // slash, two backslashes or a drive letter are kept as they are.
    EXPECT_EQ(names, (std::vector<std::string>{"C:/temp/run_nes_script_000.png", "/abs/x.png",
                                               "C:/temp/run_nes_script_001.png",
                                               "C:/temp/rel.png", "\\\\share\\y.png", "D:/z.png"}));
    EXPECT_EQ(o.out.rfind("[Script] SCREENSHOT -> run_nes_script_000.png\n"
                          "[Script] SCREENSHOT -> /abs/x.png\n"
                          "[Script] SCREENSHOT -> run_nes_script_001.png\n",
                          0),
              0u);
}

// Each WAIT 2 splits the script into the next frame, so every tick's effect on the globals can be
// checked by itself. The trigger override lasts from TRIGGER until TRIGGER_OFF.
TEST_F(ScriptTest, TurboAndTriggerCommands) {
    load_script(dir, "TURBO on\nWAIT 2\nTURBO 1\nTRIGGER 10 20\nWAIT 2\nTRIGGER_OFF\n");
    Output o = capture([] { run_frame(0); });
    EXPECT_EQ(o.out, "[Script] TURBO ON\n");
    EXPECT_EQ(g_turbo, 1);
    o = capture([] { run_frame(1); });
    EXPECT_EQ(o.out, "[Script] TURBO OFF\n[Script] TRIGGER at (10,20)\n");
    EXPECT_EQ(g_turbo, 0);
    EXPECT_EQ(g_zapper_trigger, 1);
    EXPECT_EQ(g_zapper_x, 10);
    EXPECT_EQ(g_zapper_y, 20);
    EXPECT_EQ(script_has_trigger_override(), 1);
    o = capture([] { run_frame(2); });
    EXPECT_EQ(o.out, "[Script] TRIGGER_OFF\n[Script] Script complete at frame 2\n");
    EXPECT_EQ(g_zapper_trigger, 0);
    EXPECT_EQ(script_has_trigger_override(), 0);
}

TEST_F(ScriptTest, SaveAndLoadStateFromAScript) {
    Machine m;
    const std::string state = dir.file("s.sav");
    // The byte is 11 when saved and 22 afterwards, so the final assert passes only if the load
    // really restored RAM. WAIT 3 begun in frame 30 puts the load in frame 32, and the assert
    // follows in the same tick.
    load_script(dir, "WRITE_RAM8 10 11\nSAVE_STATE " + state + "\nWRITE_RAM8 10 22\nWAIT 3\n"
                     "LOAD_STATE " + state + "\nASSERT_RAM8 10 11\n");
    Output o = capture([] { run_frame(30); });
    EXPECT_EQ(g_ram[0x10], 0x22);
    EXPECT_EQ(o.out,
              "[Script] WRITE_RAM8 $010=11\n"
              "[Script] SAVE_STATE " + state + " at frame 30\n"
              "[SaveState] Saved to " + state + " (frame 30)\n"
              "[Script] WRITE_RAM8 $010=22\n");
    o = capture([] {
        run_frame(31);
        run_frame(32);
    });
    EXPECT_EQ(g_frame_count, 30u);  // the load took the frame count back
    EXPECT_EQ(g_ram[0x10], 0x11);
    // The script reports 32, the frame passed to its tick, even though the load has already set
    // the global count to 30.
    EXPECT_EQ(o.out,
              "[Script] LOAD_STATE " + state + " at frame 32\n"
              "[SaveState] Loaded from " + state + " (frame 30)\n"
              "[Script] ASSERT OK: $010==11 \n"
              "[Script] Script complete at frame 32\n");
}
