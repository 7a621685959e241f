// Debug-server requests: each line of the input is handled as a request (as the server
// does, at most 8,191 bytes); every reply must be valid JSON (strictly, UTF-8 included),
// carry the request's id, and a request must be answered. Each line is also checked as a
// screenshot name.
#include <cstddef>
#include <cstdint>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "tools/debug_server.h"

namespace {

std::vector<std::string> s_lines;

void collect(const char* text, size_t len, void*) { s_lines.emplace_back(text, len); }

void check_replies(const std::string& request) {
    long long id = 0;
    json_get_dec(request.c_str(), "id", &id);
    if (s_lines.empty()) fuzz_fail("no reply", request);
    // List replies of the game's commands spread one value over several lines.
    std::string pending;
    for (const std::string& l : s_lines) {
        pending += l;
        pending += '\n';
        const nlohmann::json j = nlohmann::json::parse(pending, nullptr, false);
        if (j.is_discarded()) continue;
        if (!j.is_object() || !j.contains("id") || j["id"] != static_cast<int>(id))
            fuzz_fail("reply without the request's id", request + "\n-> " + pending);
        pending.clear();
    }
    if (!pending.empty()) fuzz_fail("reply is not JSON", request + "\n-> " + pending);
}

// A screenshot name the server accepts stays under its directory: no absolute path, no
// ".." segment, no drive form or backslash after the directory.
void check_shot_path(const std::string& name) {
    char out[512];
    if (!debug_screenshot_path(name.c_str(), "C:/temp/", out, sizeof out)) return;
    const std::string p = out;
    const std::string rest = p.substr(8);
    if (p.rfind("C:/temp/", 0) != 0 || rest.empty() || rest[0] == '/' ||
        rest.find_first_of("\\:") != std::string::npos || ("/" + rest + "/").find("/../") != std::string::npos)
        fuzz_fail("screenshot path leaves its directory", name + " -> " + p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine();
    static bool once = [] {
        debug_server_set_sink(collect, nullptr);
        return true;
    }();
    (void)once;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(start, std::min<size_t>(end - start, kDebugRecvBufSize - 1));
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = line.substr(0, std::strlen(line.c_str()));  // the server stops at a NUL byte
        if (line.empty()) continue;
        check_shot_path(line);
        // quit ends the process by design; screenshot's file writing costs more than all
        // else together, so only its path check is fuzzed (above).
        if (line.find("quit") != std::string::npos || line.find("screenshot") != std::string::npos) continue;
        s_lines.clear();
        debug_server_handle_line(line.c_str());
        // Lines that look like HTTP are dropped without a reply; all others are answered.
        const bool http = line.rfind("GET ", 0) == 0 || line.rfind("POST ", 0) == 0 || line.rfind("PUT ", 0) == 0 ||
                          line.rfind("HEAD ", 0) == 0 || line.rfind("OPTIONS ", 0) == 0 ||
                          strncasecmp(line.c_str(), "Host:", 5) == 0;
        if (!http) check_replies(line);
        // A "pause" or "step" only sets flags; they do not outlive the request here.
        g_debug_pause_flag = 0;
        g_debug_control = {-1, 0, 0, 0};
    }
    // Nothing this input allocated outlives it, so libFuzzer's leak check stays quiet.
    std::vector<std::string>().swap(s_lines);
    return 0;
}
