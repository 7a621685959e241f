/*
 * Runs the built binary in a child process and lets a test watch it, wait for it or kill it.
 * Standard output and error go to files, so a test can read them at any time and a talkative child
 * never blocks on a full pipe. alive() polls and stores the exit status; finish() and the wait
 * helpers repeat that poll up to a deadline. Once done_ is set the pid has been reaped and must
 * not be signalled or waited for again.
 */
#include "tests/host/process_util.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& tag) {
    static int serial = 0;
    // Pid and serial keep parallel test processes and several directories of one process apart,
    // e.g. brivantis_rom_4711_0.
    path_ = fs::temp_directory_path() /
            ("brivantis_" + tag + "_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload does not throw on a failed removal; an exception leaving a
    // destructor would end the test process.
    fs::remove_all(path_, ec);
}

Child::Child(const fs::path& dir, const std::vector<std::string>& args,
             const std::vector<std::string>& env, const std::string& program) {
    static int serial = 0;
    const std::string tag = std::to_string(serial++);
    out_ = dir / (".stdout" + tag);
    err_ = dir / (".stderr" + tag);
    // argv[0] without a directory: the bindings file then lives in the working directory.
    const std::string prog = program.empty() ? "brivantis" : program;
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int o = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        // putenv keeps the pointer itself, so the strings in env must stay alive until execv has
        // copied them.
        for (const std::string& kv : env) putenv(const_cast<char*>(kv.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(prog.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(BRIVANTIS_BINARY, argv.data());
        // _exit skips the exit handlers and unflushed stdio buffers inherited from the test
        // process; 127 becomes the status when execv fails.
        _exit(127);
    }
}

Child::~Child() {
    if (pid_ > 0 && !done_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Child::alive() {
    if (done_) return false;
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        done_ = true;
        raw_status_ = st;
        return false;
    }
    return true;
}

std::string Child::out_so_far() const { return read_text(out_); }
std::string Child::err_so_far() const { return read_text(err_); }

RunResult Child::finish(double seconds) {
    RunResult r;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (alive() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done_) {
        kill(pid_, SIGKILL);
        // A child that ends just before the signal is still unreaped, so this collects its real
        // status, though timed_out is set all the same.
        waitpid(pid_, &raw_status_, 0);
        done_ = true;
        r.timed_out = true;
    }
    r.status = WIFEXITED(raw_status_) ? WEXITSTATUS(raw_status_) : -1;
    r.out = read_text(out_);
    r.err = read_text(err_);
    return r;
}

RunResult run_program(const fs::path& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, double seconds, const std::string& program) {
    Child c(dir, args, env, program);
    return c.finish(seconds);
}

std::string wait_for_output(Child& c, const std::string& text, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        std::string out = c.out_so_far();
        if (out.find(text) != std::string::npos || !c.alive()) return out;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return c.out_so_far();
}

void wait_for_file(Child& c, const fs::path& p, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!fs::exists(p) && c.alive() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

bool have_display() { return std::getenv("DISPLAY") != nullptr; }



size_t count_of(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // Moving on by one place, not by the length of piece, counts overlaps: "aa" in "aaaa" gives 3.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}
