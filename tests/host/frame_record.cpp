/*
 * Fetches a frame's recorded state over the debug port, rebuilds it in this process and compares
 * the resulting picture with a PNG of the same frame. A caller runs the script lines from shot(),
 * gets the frame number with shot_frame(), fills a FullRecord through read_record() and
 * add_screenshots(), and passes it to expect_screenshot_matches_render(). That check renders the
 * record with render_record() and decodes the file with decode_png(), both giving 0xRRGGBB
 * integers that compare directly. The state is restored into the emulator's global variables, so
 * two renders must not overlap.
 */
#include "tests/host/frame_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include <stb/stb_image.h>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "tests/host/process_util.h"
#include "tests/support/harness.h"

using nlohmann::json;

std::string shot(const std::string& dir, const std::string& name) {
    return "SAVE_STATE " + dir + "/" + name + ".sav\nSCREENSHOT " + dir + "/" + name + ".png\n";
}

// The searched text has to stay the same as the SAVE_STATE line that shot() writes. The first
// match counts, and stoll stops at the first character after the digits, so whatever follows the
// number is ignored.
long long shot_frame(const std::string& out, const std::string& dir, const std::string& name) {
    const std::string key = "SAVE_STATE " + dir + "/" + name + ".sav at frame ";
    const size_t at = out.find(key);
    if (at == std::string::npos) return -1;
    return std::stoll(out.substr(at + key.size()));
}

std::vector<uint8_t> unhex(const std::string& s) {
    // The division drops an odd last digit: "0AFF1" gives the two bytes 0A and FF.
    std::vector<uint8_t> b(s.size() / 2);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(std::stoi(s.substr(2 * i, 2), nullptr, 16));
    return b;
}

namespace {

// Sends the requests for the whole span in one go, then takes the replies in the same order, so
// the bytes can simply be appended. Pieces hold at most 256 bytes: a span of 0x2000 becomes 32
// requests. When a piece is refused, out keeps the pieces before it.
bool read_span(DebugClient& c, long long f, uint32_t addr, int len, std::vector<uint8_t>& out) {
    out.clear();
    std::ostringstream s;
    // The stream keeps its number base between insertions. Without the switch back to decimal
    // after the address, the length and the next round's frame number would go out in hex.
    for (int off = 0; off < len; off += 256)
        s << R"({"cmd":"read_frame_ram","id":1,"frame":)" << f << R"(,"addr":"0x)" << std::hex << (addr + off)
          << std::dec << R"(","len":)" << std::min(256, len - off) << "}\n";
    if (!c.send_text(s.str())) return false;
    for (int off = 0; off < len; off += 256) {
        json r = c.next();
        if (r.is_discarded() || r["ok"] != true) return false;
        std::vector<uint8_t> b = unhex(r["hex"].get<std::string>());
        out.insert(out.end(), b.begin(), b.end());
    }
    return true;
}

}  // namespace

bool read_record(DebugClient& c, long long f, FullRecord& r) {
    r.meta = c.ask(R"({"cmd":"get_frame","id":3,"frame":)" + std::to_string(f) + "}");
    if (r.meta.is_discarded() || r.meta["ok"] != true) return false;
    // The chain stops at the first span that fails, so after a false result the later vectors hold
    // what they held before the call.
    return read_span(c, f, 0x0000, 0x800, r.ram) && read_span(c, f, 0x2000, 0x1000, r.nt) &&
           read_span(c, f, 0x3F00, 0x20, r.pal) && read_span(c, f, 0xFE00, 0x100, r.oam) &&
           read_span(c, f, 0x10000, 0x2000, r.chr);
}

void add_screenshots(std::map<std::string, FullRecord>& records, const std::filesystem::path& dir) {
    for (auto& [name, rec] : records) {
        std::string png = read_text(dir / (name + ".png"));
        if (!png.empty()) rec.png = std::move(png);
    }
}

// Needs a record that read_record() filled completely, because the copies below take a fixed
// number of bytes from each vector whatever its size.
std::vector<uint32_t> render_record(const FullRecord& r, const CartridgeBuilder& cart) {
    Machine m(cart);
    const json& p = r.meta["ppu"];
    const json& mp = r.meta["mapper"];
    auto hexv = [](const json& v) { return static_cast<int>(std::stol(v.get<std::string>(), nullptr, 16)); };
    g_ppuctrl = static_cast<uint8_t>(hexv(p["ctrl"]));
    g_ppumask = static_cast<uint8_t>(hexv(p["mask"]));
    g_ppustatus = static_cast<uint8_t>(hexv(p["status"]));
    g_oamaddr = static_cast<uint8_t>(hexv(p["oamaddr"]));
    g_ppuscroll_x = static_cast<uint8_t>(p["scroll_x"].get<int>());
    g_ppuscroll_y = static_cast<uint8_t>(p["scroll_y"].get<int>());
    runtime_set_ppuaddr(static_cast<uint16_t>(hexv(p["ppuaddr"])));
    runtime_set_latch_state(p["addr_latch"].get<int>());
    runtime_set_ppudata_buf(static_cast<uint8_t>(hexv(p["data_buf"])));
    g_ppuscroll_x_hud = static_cast<uint8_t>(p["hud_sx"].get<int>());
    g_ppuscroll_y_hud = static_cast<uint8_t>(p["hud_sy"].get<int>());
    g_ppuctrl_hud = static_cast<uint8_t>(hexv(p["hud_ctrl"]));
    g_spr0_split_active = p["spr0_active"].get<int>();
    g_spr0_reads_ctr_legacy = p["spr0_reads"].get<int>();
    runtime_set_vblank_state(r.meta["timing"]["ops_count"].get<int>(), r.meta["timing"]["vblank_depth"].get<int>());
    // Zeroed first, so a field the record does not supply starts at 0 instead of an indeterminate
    // value.
    MapperState ms{};
    ms.type = mp["type"].get<int>();
    ms.mmc1_shift = static_cast<uint8_t>(mp["shift_reg"].get<int>());
    ms.mmc1_shift_count = mp["shift_count"].get<int>();
    ms.mmc1_control = static_cast<uint8_t>(mp["ctrl"].get<int>());
    ms.mmc1_chr0 = static_cast<uint8_t>(mp["chr0"].get<int>());
    ms.mmc1_chr1 = static_cast<uint8_t>(mp["chr1"].get<int>());
    ms.mmc1_prg = static_cast<uint8_t>(mp["prg_reg"].get<int>());
    ms.current_bank = r.meta["bank"].get<int>();
    ms.mirroring = mp["mirror"].get<int>();
    ms.mmc3_bank_select = static_cast<uint8_t>(mp["mmc3_bank_sel"].get<int>());
    for (int i = 0; i < 8; ++i) ms.mmc3_regs[i] = static_cast<uint8_t>(mp["mmc3_regs"][i].get<int>());
    ms.mmc3_irq_latch = static_cast<uint8_t>(mp["mmc3_irq_latch"].get<int>());
    ms.mmc3_irq_counter = static_cast<uint8_t>(mp["mmc3_irq_counter"].get<int>());
    ms.mmc3_irq_reload = mp["mmc3_irq_reload"].get<int>();
    ms.mmc3_irq_enable = mp["mmc3_irq_enabled"].get<int>();
    // The bank is held both here and in the mapper state; both get the recorded value so that they
    // agree.
    g_current_bank = ms.current_bank;
    mapper_set_state(&ms);
    const json& cpu = r.meta["cpu"];
    g_cpu.S = static_cast<uint8_t>(hexv(cpu["S"]));
    std::memcpy(g_ram, r.ram.data(), 0x800);
    std::memcpy(g_chr_ram, r.chr.data(), sizeof g_chr_ram);
    std::memcpy(g_ppu_nt, r.nt.data(), sizeof g_ppu_nt);
    std::memcpy(g_ppu_pal, r.pal.data(), sizeof g_ppu_pal);
    std::memcpy(g_ppu_oam, r.oam.data(), sizeof g_ppu_oam);
    // The prediction takes no arguments and works from the restored globals, so it has to follow
    // the copies above and precede the rendering.
    g_predicted_spr0_scanline = ppu_predict_spr0_hit_scanline();
    std::vector<uint32_t> fb(static_cast<size_t>(g_render_width) * 240, 0);
    ppu_render_frame(fb.data());
    // Clears the top byte, which decode_png() leaves at 0; otherwise equal colours could compare
    // as different.
    for (uint32_t& px : fb) px &= 0xFFFFFF;
    return fb;
}

Picture decode_png(const std::string& bytes) {
    Picture p;
    int n = 0;
    // The final 3 makes stb deliver three bytes per pixel whatever the file holds; n receives the
    // file's own channel count.
    unsigned char* img = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                               static_cast<int>(bytes.size()), &p.w, &p.h, &n, 3);
    if (!img) {
        p.w = 0;
        return p;
    }
    p.px.resize(static_cast<size_t>(p.w) * p.h);
    // Packs red, green and blue from high to low: the bytes 12 34 56 become 0x123456.
    for (size_t i = 0; i < p.px.size(); ++i)
        p.px[i] = static_cast<uint32_t>(img[3 * i] << 16 | img[3 * i + 1] << 8 | img[3 * i + 2]);
    stbi_image_free(img);
    return p;
}

size_t colour_count(const std::vector<uint32_t>& px) {
    std::vector<uint32_t> colours(px);
    // std::unique merges only neighbouring equals, so the copy is sorted first.
    std::sort(colours.begin(), colours.end());
    return static_cast<size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
}

void expect_screenshot_matches_render(const FullRecord& rec, const CartridgeBuilder& cart, const std::string& name) {
    ASSERT_FALSE(rec.png.empty()) << name << ": no screenshot";
    ASSERT_FALSE(rec.ram.empty()) << name << ": record not read back";
    const Picture shot = decode_png(rec.png);
    // Both size checks must pass before the loop below, which uses one index for both pictures. A
    // file that did not decode has width 0 and stops here.
    ASSERT_EQ(shot.w, g_render_width) << name << " does not decode";
    ASSERT_EQ(shot.h, 240);
    const std::vector<uint32_t> mine = render_record(rec, cart);
    int differing = 0, first = -1;
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i] != shot.px[i]) {
            // Keeps the flat index of the first mismatch, which the message turns into
            // coordinates: at a width of 256, index 1000 is x 232, y 3.
            if (first < 0) first = static_cast<int>(i);
            ++differing;
        }
    EXPECT_EQ(differing, 0) << name << ": first difference at x " << first % g_render_width << " y "
                            << first / g_render_width;
    // The picture is no blank: several colours show.
    EXPECT_GE(colour_count(shot.px), 3u) << name;
}
