// The real program from power-on on the front-end cartridge, driven by input scripts in turbo
// and read back over the debug port's frame history: the opening, the first menu, the slides
// both ways, the second menu, password entry with a rejected and an accepted grid, the grid's
// cursor, refusals and blinking frame, the entrance into the stage, the game-over screen's
// password of the state and its continue, and the final phase's way into the final stage.
// The screenshots of the grid, the weapon window, the password entry and the game-over screen
// are decoded and compared with the picture the renderer makes, in this process, of the
// machine state the history recorded for the same frame. Needs an X server (the test command
// provides one); skipped without.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ram.h"
#include "tests/host/debug_client.h"
#include "tests/host/frame_record.h"
#include "tests/host/process_util.h"
#include "tests/support/frontend_cartridge.h"
#include "tests/support/frontend_password_entry_tables.h"
#include "tests/support/world_scripts.h"

using nlohmann::json;
namespace fc = frontend_cartridge;

namespace {

using world_scripts::press;
std::string press2(const std::string& a, const std::string& b, int gap = 4) {
    return "HOLD " + a + "\nHOLD " + b + "\nWAIT 3\nRELEASE " + a + "\nRELEASE " + b + "\nWAIT " +
           std::to_string(gap) + "\n";
}
// The RAM read back for every frame: zero page, sprites 0-50 of the OAM buffer, the type of
// object slot 31, the entrance actor's y and the first record of the PPU update buffer.
struct Span {
    uint16_t addr, len;
};
constexpr std::array<Span, 5> kSpans = {{{0x000, 256}, {0x200, 204}, {0x33F, 1}, {0x3D0, 1}, {0x780, 4}}};

struct Frame {
    long long n = 0;
    int btn = 0;  // pad 1 as the frame read it (the game's bit order)
    std::array<uint8_t, 0x800> ram{};
    uint8_t operator[](uint16_t a) const { return ram[a & 0x7FF]; }
};

struct ScriptRun {
    std::vector<Frame> h;
    std::map<std::string, long long> shot_frames;
    std::map<std::string, FullRecord> records;
    std::string out, err;
    const Frame* at(long long n) const {
        if (h.empty() || n < h.front().n || n > h.back().n) return nullptr;
        return &h[static_cast<size_t>(n - h.front().n)];
    }
    // A byte of frame n; -1 when the history does not hold that frame.
    int byte(long long n, uint16_t addr) const {
        const Frame* f = at(n);
        return f ? (*f)[addr] : -1;
    }
};

std::vector<Frame> read_history(DebugClient& c, long long from, long long to) {
    std::vector<Frame> out;
    for (long long f0 = from; f0 <= to; f0 += 32) {
        const long long f1 = std::min(to, f0 + 31);
        std::ostringstream batch;
        for (long long f = f0; f <= f1; ++f)
            for (const Span& sp : kSpans)
                batch << R"({"cmd":"read_frame_ram","id":1,"frame":)" << f << R"(,"addr":"0x)" << std::hex << sp.addr
                      << std::dec << R"(","len":)" << sp.len << "}\n";
        if (!c.send_text(batch.str())) return out;
        for (long long f = f0; f <= f1; ++f) {
            Frame fr;
            fr.n = f;
            for (const Span& sp : kSpans) {
                json r = c.next();
                if (r.is_discarded() || r["ok"] != true) return out;
                std::vector<uint8_t> b = unhex(r["hex"].get<std::string>());
                std::copy(b.begin(), b.end(), fr.ram.begin() + sp.addr);
            }
            out.push_back(fr);
        }
    }
    // The pad of every frame, 200 frames a request.
    for (size_t i = 0; i < out.size(); i += 200) {
        const size_t j = std::min(out.size(), i + 200) - 1;
        json ts = c.ask(R"({"cmd":"frame_timeseries","id":4,"start":)" + std::to_string(out[i].n) + R"(,"end":)" +
                        std::to_string(out[j].n) + "}");
        if (ts.is_discarded() || ts["ok"] != true) return {};
        for (size_t k = i; k <= j; ++k) out[k].btn = ts["ts"][k - i]["btn"].get<int>();
    }
    return out;
}

// Runs the program on the front-end cartridge with `body` (turbo on), then reads back the
// history and the records of the named screenshots.
ScriptRun run_script(const std::string& tag, const std::string& body_template, const std::vector<std::string>& shots) {
    ScriptRun r;
    ScratchDir dir(tag);
    const std::string d = dir.path().string();
    const std::string cart_path = (dir / "fe.nes").string();
    fc::make().write(cart_path);
    std::string body = body_template;
    for (size_t at; (at = body.find("@DIR@")) != std::string::npos;) body.replace(at, 5, d);
    write_text(dir / "script.txt", "TURBO ON\n" + body + "SCREENSHOT " + d + "/end.png\nTURBO OFF\nWAIT 1000000\n");
    DebugProgram p;
    const bool on_port = p.start(dir.path(), {cart_path, "--script", "script.txt"});
    wait_for_file(*p.child, dir / "end.png", 120);
    r.out = p.child->out_so_far();
    for (const std::string& s : shots) {
        const long long f = shot_frame(r.out, d, s);
        if (f >= 0) r.shot_frames[s] = f;
    }
    if (on_port && p.connect()) {
        DebugClient& c = p.c;
        json h = c.ask(R"({"cmd":"history","id":9})");
        if (!h.is_discarded() && h["ok"] == true)
            r.h = read_history(c, h["oldest"].get<long long>(), h["newest"].get<long long>());
        for (auto& [name, f] : r.shot_frames) {
            FullRecord rec;
            if (read_record(c, f, rec)) r.records[name] = std::move(rec);
        }
    }
    RunResult done = p.quit(30);
    r.out = done.out;
    r.err = done.err;
    add_screenshots(r.records, dir.path());
    return r;
}

}  // namespace

// ---- reading the history ----------------------------------------------------------------

// During a fade tmp_0f holds the level; a fade-in ends with $F0 there, a fade-out starts by
// writing $10.
constexpr uint16_t kFadeLevel = tmp_0f;

// First frame at or after `from` for which `pred` holds; -1 when none.
template <class Pred>
long long first_frame(const ScriptRun& r, long long from, Pred pred) {
    for (const Frame& f : r.h)
        if (f.n >= from && pred(f)) return f.n;
    return -1;
}

// The values a byte takes from frame `from` to frame `to`, repeats folded.
std::vector<int> values_of(const ScriptRun& r, uint16_t addr, long long from, long long to) {
    std::vector<int> v;
    for (const Frame& f : r.h)
        if (f.n >= from && f.n <= to && (v.empty() || v.back() != f[addr])) v.push_back(f[addr]);
    return v;
}

// The screenshot of `name` against the renderer's picture of the recorded state of its frame.
void expect_screenshot_matches_render(const ScriptRun& r, const std::string& name) {
    auto it = r.records.find(name);
    ASSERT_TRUE(it != r.records.end()) << name << ": no screenshot or record";
    expect_screenshot_matches_render(it->second, fc::make(), name);
}

// Frames at which a new set of buttons arrives on pad 1 (any bit not held the frame before).
std::vector<const Frame*> presses(const ScriptRun& r, long long from, long long to) {
    std::vector<const Frame*> out;
    int before = 0;
    for (const Frame& f : r.h) {
        if (f.n >= from && f.n <= to && (f.btn & ~before) != 0) out.push_back(&f);
        before = f.btn;
    }
    return out;
}

constexpr int kA = 0x80, kStart = 0x10, kUp = 0x08, kDown = 0x04, kLeft = 0x02, kRight = 0x01;
constexpr uint16_t kCursorY = oam_buffer;                   // sprite 0: the menus' cursor
constexpr uint16_t kCorner = oam_buffer + 47 * 4;           // sprites 47-50: the grid frame
constexpr uint16_t kPortrait = oam_buffer + 38 * 4;         // sprites 38-43: the portrait
constexpr uint16_t kActorY = obj_y + 16;                    // the entrance's actor

// The grid cursor as the grid's rules move it: a step that would leave the 3 x 3 grid is
// refused; a pad with opposite directions together arrives without any direction.
struct GridModel {
    int col = 1, row = 1;
    void step(int btn) {
        if ((btn & (kLeft | kRight)) == kLeft && col > 0) --col;
        if ((btn & (kLeft | kRight)) == kRight && col < 2) ++col;
        if ((btn & (kUp | kDown)) == kUp && row > 0) --row;
        if ((btn & (kUp | kDown)) == kDown && row < 2) ++row;
    }
    int pos() const { return 3 * row + col; }
};

// Checks the grid loop over frames [from, to): the cursor against the model after each
// press (up to the last confirmation), the frame and portrait sprites at the cursor on every
// frame, the frame tile changing every 8 frames. Returns the presses of A or Start with the
// position each was made at.
std::vector<std::pair<const Frame*, int>> check_grid(const ScriptRun& r, long long from, long long to) {
    std::vector<std::pair<const Frame*, int>> confirms;
    GridModel m;
    const std::vector<const Frame*> ps = presses(r, from, to);
    for (size_t i = 0; i < ps.size(); ++i) {
        if (ps[i]->btn & (kA | kStart)) {
            confirms.emplace_back(ps[i], m.pos());
            continue;
        }
        m.step(ps[i]->btn);
        const long long settle = i + 1 < ps.size() ? ps[i + 1]->n : to - 1;
        const Frame* f = r.at(settle);
        if (!f) continue;
        EXPECT_EQ((*f)[tmp_12], m.col) << "column after the press at frame " << ps[i]->n;
        EXPECT_EQ((*f)[tmp_13], 3 * m.row) << "row base after the press at frame " << ps[i]->n;
    }
    // The sprites up to the last confirmation (a taken one hides them all).
    if (!confirms.empty()) to = confirms.back().first->n;
    for (long long n = from; n < to; ++n) {
        const Frame* f = r.at(n);
        if (!f) break;
        const int p = (*f)[tmp_12] + (*f)[tmp_13];
        if (p > 8) {
            ADD_FAILURE() << "position " << p << " at frame " << n;
            continue;
        }
        for (int c = 0; c < 4; ++c) {
            const uint16_t s = static_cast<uint16_t>(kCorner + 4 * c);
            EXPECT_EQ((*f)[s], (fc::grid_frame_y(p) + fc::kCornerDy[c]) & 0xFF) << "frame " << n << " corner " << c;
            EXPECT_EQ((*f)[s + 3], (fc::grid_frame_x(p) + fc::kCornerDx[c]) & 0xFF) << "frame " << n << " corner " << c;
            EXPECT_EQ((*f)[s + 1], (*f)[kCorner + 1]) << "frame " << n << ": one tile for the four corners";
        }
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ((*f)[kPortrait + 4 * k + 1], fc::portrait_tile(p, k)) << "frame " << n;
            EXPECT_EQ((*f)[kPortrait + 4 * k + 2], fc::portrait_attr(p, k)) << "frame " << n;
        }
    }
    // The frame tile follows bit 3 of the grid's own frame count, counted once a frame (a
    // refused confirmation's frame counts but draws nothing, so that frame keeps the last tile).
    for (long long n = from; n + 1 < to; ++n) {
        const Frame* fp = r.at(n);
        const Frame* np = r.at(n + 1);
        if (!fp || !np) break;
        const Frame& f = *fp;
        const Frame& next = *np;
        EXPECT_EQ(next[frame_counter], (f[frame_counter] + 1) & 0xFF) << "frame " << n;
        bool refused_here = false;
        for (const auto& c : confirms) refused_here = refused_here || c.first->n == n + 1 || c.first->n == n;
        if (!refused_here) {
            EXPECT_EQ(next[kCorner + 1], 0xE4 + ((next[frame_counter] >> 3) & 1)) << "frame " << n + 1;
        }
    }
    EXPECT_GE(values_of(r, kCorner + 1, from, to - 1).size(), 4u) << "the tile blinks";
    return confirms;
}

// Checks a sideways slide of 64 frames from frame `f0` (its first step) by `step` pixels a
// frame: scroll_x runs through one page back to 0 and the view ends on the other name table.
void check_slide(const ScriptRun& r, long long f0, int step) {
    ASSERT_TRUE(r.at(f0 - 1) && r.at(f0 + 64));
    const int nt0 = r.byte(f0 - 1, scroll_nt) & 1;
    EXPECT_EQ(r.byte(f0 - 1, scroll_x), 0);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(r.byte(f0 + k, scroll_x), (step * (k + 1)) & 0xFF) << "step " << k;
    EXPECT_EQ(r.byte(f0 + 63, scroll_nt) & 1, nt0 ^ 1) << "ends on the other name table";
    EXPECT_EQ(r.byte(f0 + 64, scroll_x), 0);
    EXPECT_EQ(r.byte(f0 + 64, scroll_nt) & 1, nt0 ^ 1);
}

// Checks the entrance from the frame its actor is set up: the 64 scroll passes of 4 pixels,
// the fall onto the landing line $70, and, in phase 0, the text row typed at 4 frames a tile
// into row 17 of the name table shown; then the 256-frame wait up to the fade-out. Returns
// the frame the fade-out starts.
long long check_entrance(const ScriptRun& r, long long setup, int stage_no, bool text) {
    const long long s0 = first_frame(r, setup, [](const Frame& f) { return f[scroll_x] == 4; });
    EXPECT_GE(s0, setup);
    if (s0 < 0) return -1;
    check_slide(r, s0, 4);
    if (!r.at(s0 + 64)) return -1;
    // The fall: y grows up to $70 and stays there.
    int y = 0;
    for (long long n = setup; n < s0 + 64; ++n) {
        const int now = r.byte(n, kActorY);
        EXPECT_GE(now, y) << "frame " << n;
        EXPECT_LE(now, 0x70) << "frame " << n;
        y = now;
    }
    EXPECT_EQ(y, 0x70);
    long long done = s0 + 64;
    if (text) {
        const long long t0 = first_frame(r, s0, [](const Frame& f) { return f[ppu_update_buffer + 1] == 0x2B; });
        EXPECT_GT(t0, s0);
        if (t0 < 0) return -1;
        const int nt = r.byte(t0, scroll_nt) & 1;
        for (int i = 0; i < 10; ++i)
            for (int k = 0; k < 4; ++k) {
                const Frame* fp = r.at(t0 + 4 * i + k);
                if (!fp) {
                    ADD_FAILURE() << "the history ends inside the text";
                    return -1;
                }
                const Frame& f = *fp;
                EXPECT_EQ(f[ppu_update_buffer], 0x22 | nt << 2) << "tile " << i;
                EXPECT_EQ(f[ppu_update_buffer + 1], 0x2B + i) << "tile " << i << " frame " << k;
                EXPECT_EQ(f[ppu_update_buffer + 3], fc::text_tile(stage_no, i)) << "tile " << i << " frame " << k;
            }
        done = t0 + 40;
        EXPECT_EQ(r.byte(done, ppu_update_buffer + 1), 0x35);
    } else {
        EXPECT_EQ(first_frame(r, s0, [](const Frame& f) { return f[ppu_update_buffer + 1] == 0x2B; }), -1)
            << "no text row in the later phases";
    }
    const long long fade = first_frame(r, done, [](const Frame& f) { return f[kFadeLevel] == 0x10; });
    if (text) {
        EXPECT_EQ(fade - done, 256) << "the final wait";
    }
    return fade;
}

std::string power_on_script() {
    std::string s = "WAIT_RAM8 200 97\nWAIT 20\n";
    s += press("DOWN") + press2("UP", "DOWN") + press("UP") + press2("START", "DOWN");
    s += "WAIT_RAM8 0F8 07\nWAIT 40\n";
    s += press("LEFT") + press("LEFT") + press("UP") + press("UP") + "WAIT 20\n" + shot("@DIR@", "grid");
    s += press("RIGHT") + press("RIGHT") + press("RIGHT") + press("A");  // position 2 is refused
    s += press("DOWN") + press("DOWN") + press("DOWN") + press("UP") + press("LEFT") + press("A");
    s += "WAIT_RAM8 030 04\nWAIT_RAM8 030 00\nWAIT 10\n" + press("START") + "WAIT_RAM8 051 B0\nWAIT 4\n" +
         shot("@DIR@", "window") + "WAIT 10\n";
    return s;
}

TEST(FrontEndE2E, FromPowerOnThroughTheFirstMenuAndTheGridIntoStageZeroAndItsWeaponWindow) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    const ScriptRun r = run_script("fe_power_on", power_on_script(), {"grid", "window"});
    ASSERT_GT(r.h.size(), 900u) << "history not read back\n" << r.err.substr(0, 3000);
    ASSERT_EQ(r.h.front().n, 0);

    // The opening: the first picture held 180 frames between its fade-in and fade-out, then
    // the second drawn one block a frame, 64 blocks, before the menu's cursor shows.
    const long long faded_in = first_frame(r, 0, [](const Frame& f) { return f[kFadeLevel] == 0xF0; });
    const long long fade_out = first_frame(r, faded_in, [](const Frame& f) { return f[kFadeLevel] == 0x10; });
    ASSERT_GT(faded_in, 0);
    EXPECT_EQ(fade_out - faded_in, 180);
    const long long b1 = first_frame(r, fade_out, [](const Frame& f) { return f[block_index] == 1; });
    ASSERT_GT(b1, fade_out);
    EXPECT_EQ(r.byte(b1 - 1, block_index), 0);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(r.byte(b1 + k, block_index), k + 1) << "block " << k;
    const long long menu = first_frame(r, b1, [](const Frame& f) { return f[kCursorY] == fc::kItem0Y; });
    EXPECT_GE(menu, b1 + 63);
    EXPECT_EQ(r.byte(menu, block_index), 0x40);

    // The first menu: Down, Up+Down, Up, Start+Down.
    const long long hidden = first_frame(r, menu, [](const Frame& f) { return f[kCursorY] == 0xF8; });
    const std::vector<const Frame*> ps = presses(r, menu, hidden);
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(ps[0]->btn, kDown);
    EXPECT_EQ(ps[1]->btn, kUp | kDown);
    EXPECT_EQ(ps[2]->btn, kUp);
    EXPECT_EQ(ps[3]->btn, kStart | kDown);
    EXPECT_EQ(values_of(r, kCursorY, menu, hidden),
              (std::vector<int>{fc::kItem0Y, fc::kItem1Y, fc::kItem0Y, 0xF8}));
    // Up and Down together reach the menu as no direction at all (the pad reader drops
    // opposite directions), so the cursor stays on item 1 until Up alone.
    for (long long n = ps[1]->n; n <= ps[2]->n; ++n) EXPECT_EQ(r.byte(n, kCursorY), fc::kItem1Y) << "frame " << n;
    // Start wins over the direction of the same frame: item 0 is taken.
    for (long long n = ps[3]->n; n < hidden; ++n) EXPECT_EQ(r.byte(n, kCursorY), fc::kItem0Y);
    EXPECT_EQ(r.byte(hidden, tmp_0f), 0);

    // The grid, from its first frame to the confirmation that is taken.
    const long long grid = first_frame(r, hidden, [](const Frame& f) {
        return f[screen_mode] == 7 && (f[kCorner + 1] == 0xE4 || f[kCorner + 1] == 0xE5);
    });
    const long long setup = first_frame(r, grid, [](const Frame& f) { return f[kActorY] == fc::kEntranceStartY; });
    ASSERT_GT(grid, hidden);
    ASSERT_GT(setup, grid);
    const auto confirms = check_grid(r, grid, setup);
    ASSERT_EQ(confirms.size(), 2u);
    EXPECT_EQ(confirms[0].second, 2);  // bit 7 in its stage entry: refused
    EXPECT_EQ(confirms[1].second, 4);
    EXPECT_GT(setup, confirms[1].first->n);
    for (const Frame& f : r.h) EXPECT_NE(f[stage], fc::kGridStage[2]) << "frame " << f.n;
    EXPECT_EQ(r.byte(setup, stage), fc::kGridStage[4]);

    // The entrance of stage 0, then the stage itself: the teleport-in and the player in control.
    const long long fade = check_entrance(r, setup, 0, true);
    const long long teleport = first_frame(r, fade, [](const Frame& f) { return f[player_state] == 4; });
    ASSERT_GT(teleport, fade);
    const long long landed = first_frame(r, teleport, [](const Frame& f) { return f[player_state] == 0; });
    EXPECT_GT(landed, teleport);
    EXPECT_EQ(r.byte(landed, stage), 0);
    EXPECT_EQ(r.byte(landed, screen_mode), 0);

    // The weapon window opened in the stage: fully open for its screenshot.
    ASSERT_TRUE(r.shot_frames.count("window") && r.at(r.shot_frames.at("window")));
    const Frame& w = *r.at(r.shot_frames.at("window"));
    EXPECT_EQ(w[menu_split], 8);
    EXPECT_EQ(w[menu_split_line], 0xB0);
    ASSERT_TRUE(r.shot_frames.count("grid") && r.at(r.shot_frames.at("grid")));
    const Frame& g = *r.at(r.shot_frames.at("grid"));
    EXPECT_EQ(g[tmp_12] + g[tmp_13], 0);

    expect_screenshot_matches_render(r, "grid");
    expect_screenshot_matches_render(r, "window");
}

std::string password_script() {
    std::string s = "WAIT_RAM8 200 97\nWAIT 20\n" + press("DOWN") + press("START");  // item 1
    s += "WAIT_RAM8 200 B7\nWAIT 5\n" + press("DOWN") + press2("UP", "DOWN") + press("START");
    s += "WAIT 20\n" + press("DOWN") + press("A") + "WAIT 200\n";  // the end button on an empty grid
    s += press("RIGHT") + press("A");                                // kind 1, cell 0
    s += press("RIGHT") + press("RIGHT") + press("A");               // cell 2
    s += press("DOWN") + press("RIGHT") + press("A");                // cell 9
    s += press("DOWN") + press("A");                                 // cell 15
    s += press("LEFT") + press("LEFT") + press("LEFT") + press("A"); // cell 12: a tank
    s += press("DOWN") + press("LEFT") + press("A");                 // column 0 wraps to 5: cell 23
    s += press("UP") + press("UP") + press("UP") + press("UP");      // row 0 wraps to row 5
    s += press("DOWN");                                              // and row 5 to row 0
    s += press("B") + press("DOWN") + shot("@DIR@", "entered") + press("A");  // the end button
    s += "WAIT_RAM8 013 03\nWAIT 10\n";                               // the grid runs
    s += press("UP") + press("A") + press("DOWN") + press("A") + press("LEFT") + press("A") + press("UP") + press("A");
    s += "WAIT_RAM8 030 04\nWAIT_RAM8 030 00\nWAIT 10\n";
    // The last life lost (as the death sequence leaves it): the game-over screen shows the
    // password of the state; its lower item continues the stage.
    s += "WRITE_RAM8 0AE 00\nWRITE_RAM8 03C 01\n";
    s += "WAIT_RAM8 200 B7\nWAIT 5\n" + shot("@DIR@", "game_over") + press("DOWN") + press("START");
    s += "WAIT_RAM8 030 04\nWAIT_RAM8 030 00\nWAIT 10\n";
    return s;
}

TEST(FrontEndE2E, PasswordRejectedThenPhaseNinePasswordThroughTheGridIntoTheStageAndBackAtGameOver) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    const ScriptRun r = run_script("fe_password", password_script(), {"entered", "game_over"});
    ASSERT_GT(r.h.size(), 1000u) << "history not read back\n" << r.err.substr(0, 3000);

    // Item 1 of the first menu slides left to the second menu.
    const long long menu = first_frame(r, 0, [](const Frame& f) { return f[kCursorY] == fc::kItem0Y; });
    const long long left = first_frame(r, menu, [](const Frame& f) { return f[scroll_x] == fc::kItem1SlideSpeed; });
    ASSERT_GT(left, menu);
    EXPECT_EQ(r.byte(left, tmp_11), fc::kItem1SlideDir);
    check_slide(r, left, fc::kItem1SlideSpeed);

    // The second menu: Down to the password item; Up+Down arrives as no direction.
    const long long second = first_frame(r, left, [](const Frame& f) { return f[kCursorY] == 0xB7; });
    ASSERT_EQ(second, left + 64);
    const long long entry = first_frame(r, second, [](const Frame& f) { return f[tmp_10] == 0x24; });
    ASSERT_GT(entry, second);
    EXPECT_EQ(values_of(r, kCursorY, second, entry), (std::vector<int>{0xB7, 0xC7}));
    const std::vector<const Frame*> menu_presses = presses(r, second, entry);
    ASSERT_EQ(menu_presses.size(), 3u);
    EXPECT_EQ(menu_presses[1]->btn, kUp | kDown);
    EXPECT_EQ(menu_presses[2]->btn, kStart);

    // The end button on an empty grid: the check rejects it, the message stays 180 frames,
    // then one more frame and the entry screen is back on the kind-0 button.
    const long long end1 = first_frame(r, entry, [](const Frame& f) { return f[tmp_10] == 0x26; });
    const long long rejected = first_frame(r, end1, [](const Frame& f) { return f[tmp_10] != 0x26; });
    const long long back = first_frame(r, rejected, [](const Frame& f) { return f[tmp_10] == 0x24; });
    ASSERT_GT(rejected, end1);
    EXPECT_EQ(back - rejected, 181);
    for (long long n = end1; n <= back; ++n) {
        EXPECT_EQ(r.byte(n, progress_flags), 0);
        EXPECT_EQ(r.byte(n, progress_count), 0);
    }

    // The marks: the cursor's way over the grid, wrapping left from column 0 and up from row 0
    // and down from row 5, then the end button again.
    const long long accepted = first_frame(r, back, [](const Frame& f) { return f[progress_flags] == 9; });
    ASSERT_GT(accepted, back) << "the password is not taken";
    const long long end2 = first_frame(r, back, [](const Frame& f) { return f[tmp_10] == 0x26; });
    EXPECT_EQ(values_of(r, tmp_10, back, end2),
              (std::vector<int>{0x24, 0x25, 0x00, 0x01, 0x02, 0x03, 0x02, 0x01, 0x00, 0x05, 0x24, 0x26}));
    EXPECT_EQ(values_of(r, tmp_11, back, end2),
              (std::vector<int>{0x00, 0x06, 0x0C, 0x12, 0x0C, 0x06, 0x00, 0x1E, 0x00}));
    ASSERT_EQ(r.records.count("entered"), 1u);
    const std::vector<uint8_t>& entered = r.records.at("entered").ram;
    ASSERT_EQ(entered.size(), 0x800u);
    for (int c = 0; c < 48; ++c) {
        const bool marked = c == 2 || c == 9 || c == 12 || c == 15 || c == 23;
        EXPECT_EQ(entered[password_grid + c], marked ? 0xF1 : 0x00) << "cell " << c;
        if (marked) {
            EXPECT_EQ(entered[oam_buffer + 4 * (7 + c) + 1], 0xE5) << "the mark's sprite, cell " << c;
        }
    }
    expect_screenshot_matches_render(r, "entered");

    // Pairs 0-3 all of value 3 make $FF: phase 9 from $3A; one tank (cell 12: 2 tanks); the
    // weapons of the four pairs' both bits, weapon 7 and weapon 9 (cell 23 marked), not 11.
    ASSERT_TRUE(r.at(accepted));
    const Frame& a = *r.at(accepted);
    EXPECT_EQ(a[progress_count], 0x3A);
    EXPECT_EQ(a[energy_tanks], 2);
    EXPECT_EQ(a[lives], 2);
    for (int w = 1; w <= 10; ++w) EXPECT_EQ(a[weapon_energy + w], 0x9C) << "weapon " << w;
    EXPECT_NE(a[weapon_energy + 11], 0x9C);

    // From the accepted password the screen slides right at 4 pixels a frame onto the grid.
    const long long right = first_frame(r, accepted, [](const Frame& f) { return f[scroll_x] == 4; });
    ASSERT_GT(right, accepted);
    check_slide(r, right, 4);
    const long long grid = first_frame(r, right, [](const Frame& f) { return f[tmp_13] == 3; });
    const long long setup = first_frame(r, grid, [](const Frame& f) { return f[kActorY] == fc::kEntranceStartY; });
    ASSERT_GT(grid, right);
    ASSERT_GT(setup, grid);
    // Phase 9: position 1 is cleared ($3A has its bit), the centre's entry has bit 7,
    // position 3 is cleared; position 0 (stage 9) is taken.
    const auto confirms = check_grid(r, grid, setup);
    ASSERT_EQ(confirms.size(), 4u);
    EXPECT_EQ(confirms[0].second, 1);
    EXPECT_EQ(confirms[1].second, 4);
    EXPECT_EQ(confirms[2].second, 3);
    EXPECT_EQ(confirms[3].second, 0);
    EXPECT_EQ(r.byte(setup, stage), fc::kGridStage[9 + 0]);
    EXPECT_EQ(r.byte(setup, progress_flags), 9);

    // The entrance of a later phase has no text; stage 9 then starts.
    const long long fade = check_entrance(r, setup, fc::kGridStage[9], false);
    const long long landed = first_frame(r, fade, [](const Frame& f) { return f[player_state] == 4; });
    ASSERT_GT(landed, fade);
    EXPECT_EQ(r.byte(landed, stage), 9);
    EXPECT_EQ(r.byte(landed, progress_count), 0x3A);

    // Game over: the password shown for the state is the one entered (pairs 0-3 as kind-1
    // first cells, tank cell 12, marked with kind 0 by the display), with a sprite per mark.
    ASSERT_EQ(r.records.count("game_over"), 1u);
    const std::vector<uint8_t>& shown = r.records.at("game_over").ram;
    ASSERT_EQ(shown.size(), 0x800u);
    for (int c = 0; c < 36; ++c) {
        const int want = c == 12 ? 0xF0 : (c == 2 || c == 9 || c == 15 || c == 23) ? 0xF1 : 0x00;
        EXPECT_EQ(shown[password_grid + c], want) << "cell " << c;
        if (want) {
            EXPECT_EQ(shown[oam_buffer + 4 * (7 + c) + 1], want == 0xF1 ? 0xE5 : 0xE4) << "cell " << c;
            EXPECT_EQ(shown[oam_buffer + 4 * (7 + c)], fe_password_entry::position_y(c)) << "cell " << c;
            EXPECT_EQ(shown[oam_buffer + 4 * (7 + c) + 3], fe_password_entry::position_x(c)) << "cell " << c;
        }
    }
    expect_screenshot_matches_render(r, "game_over");
    // The lower item continues: two lives, the same stage and phase, its life started again.
    const long long again = first_frame(r, r.shot_frames.at("game_over"), [](const Frame& f) { return f[player_state] == 4; });
    ASSERT_GT(again, r.shot_frames.at("game_over"));
    EXPECT_EQ(r.byte(again, lives), 2);
    EXPECT_EQ(r.byte(again, stage), 9);
    EXPECT_EQ(r.byte(again, progress_flags), 9);
    EXPECT_EQ(r.byte(again, progress_count), 0x3A);
}

TEST(FrontEndE2E, SecondMenuUpperItemSlidesRightOntoTheGrid) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    std::string s = "WAIT_RAM8 200 97\nWAIT 20\n" + press("DOWN") + press("START");
    s += "WAIT_RAM8 200 B7\nWAIT 5\n" + press("DOWN") + press("UP") + press("START");
    s += "WAIT_RAM8 0FC 04\nWAIT 120\n";  // the slide, the grid drawn, a few grid frames
    const ScriptRun r = run_script("fe_second_menu", s, {});
    ASSERT_GT(r.h.size(), 400u) << "history not read back\n" << r.err.substr(0, 3000);
    const long long second = first_frame(r, 0, [](const Frame& f) { return f[kCursorY] == 0xB7; });
    const long long right = first_frame(r, second, [](const Frame& f) { return f[scroll_x] == 4; });
    ASSERT_GT(second, 0);
    ASSERT_GT(right, second);
    EXPECT_EQ(values_of(r, kCursorY, second, right), (std::vector<int>{0xB7, 0xC7, 0xB7, 0xF8}));
    check_slide(r, right, 4);
    const long long grid = first_frame(r, right + 64, [](const Frame& f) {
        return f[kCorner] != 0xF8 && (f[kCorner + 1] == 0xE4 || f[kCorner + 1] == 0xE5);
    });
    ASSERT_GT(grid, right + 63);
    EXPECT_EQ(r.byte(grid, tmp_13), 3);
    EXPECT_EQ(r.byte(grid, tmp_12), 1);
    EXPECT_EQ(r.byte(grid, progress_flags), 0);
    EXPECT_EQ(r.h.back()[screen_mode], 7);
    check_grid(r, grid + 1, r.h.back().n);
}

TEST(FrontEndE2E, FinalPhasePasswordRefusesTheOuterPositionsAndTheCentreStartsTheFinalStage) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    std::string s = "WAIT_RAM8 200 97\nWAIT 20\n" + press("DOWN") + press("START");
    s += "WAIT_RAM8 200 B7\nWAIT 5\n" + press("DOWN") + press("START") + "WAIT 20\n";
    // Kind 1 on the first cells of all six pairs (cells 0, 2, 7, 9, 15, 23), a tank on 12.
    s += press("RIGHT") + press("A") + press("A");
    s += press("RIGHT") + press("RIGHT") + press("A");
    s += press("DOWN") + press("LEFT") + press("A");
    s += press("RIGHT") + press("RIGHT") + press("A");
    s += press("DOWN") + press("A");
    s += press("LEFT") + press("LEFT") + press("LEFT") + press("A");
    s += press("DOWN") + press("LEFT") + press("A");
    s += press("B") + press("DOWN") + press("A");
    s += "WAIT_RAM8 013 03\nWAIT 10\n";
    s += press("UP") + press("A") + press("RIGHT") + press("A") + press("DOWN") + press("LEFT") + press("A");
    s += "WAIT_RAM8 022 03\nWAIT 120\n";
    const ScriptRun r = run_script("fe_final", s, {});
    ASSERT_GT(r.h.size(), 800u) << "history not read back\n" << r.err.substr(0, 3000);

    const long long accepted = first_frame(r, 0, [](const Frame& f) { return f[progress_flags] == 0x12; });
    ASSERT_GT(accepted, 0) << "the password is not taken";
    EXPECT_EQ(r.byte(accepted, progress_count), 0xFF);
    const long long right = first_frame(r, accepted, [](const Frame& f) { return f[scroll_x] == 4; });
    const long long grid = first_frame(r, right, [](const Frame& f) { return f[tmp_13] == 3; });
    const long long left_grid = first_frame(r, grid, [](const Frame& f) { return f[stage] == 3; });
    ASSERT_GT(grid, accepted);
    ASSERT_GT(left_grid, grid);
    const auto confirms = check_grid(r, grid, left_grid);
    ASSERT_EQ(confirms.size(), 3u);
    EXPECT_EQ(confirms[0].second, 1);
    EXPECT_EQ(confirms[1].second, 2);
    EXPECT_EQ(confirms[2].second, 4);
    // No entrance: the final stage is set up straight from the grid.
    for (long long n = confirms[2].first->n; n <= r.h.back().n; ++n) EXPECT_NE(r.byte(n, kActorY), fc::kEntranceStartY);
    const Frame& last = r.h.back();
    EXPECT_EQ(last[stage], 3);
    EXPECT_EQ(last[room_index], 0x0D);
    EXPECT_EQ(last[game_mode], 1);
    EXPECT_EQ(last[menu_nt_hi], 0x2A);
    EXPECT_EQ(last[progress_flags], 0x12);
    EXPECT_EQ(last[obj_type + 31], 0x53);
}
