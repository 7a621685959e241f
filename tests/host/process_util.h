// Running the real program in a scratch directory, for the end-to-end host tests.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"  // read_text, write_text

struct RunResult {
    int status = -1;       // exit status, or -1 when the process did not exit normally
    bool timed_out = false;
    std::string out, err;
};

// A fresh directory under the system temp directory, removed again at the end of the test.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag);
    ~ScratchDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A running instance of the program with standard output and error going to files.
class Child {
public:
    // args exclude the program itself; argv[0] is `program` (default "brivantis"); the built
    // binary is run either way.
    Child(const std::filesystem::path& dir, const std::vector<std::string>& args,
          const std::vector<std::string>& env = {}, const std::string& program = "");
    ~Child();
    int pid() const { return pid_; }
    // Still running?
    bool alive();
    // Waits up to `seconds`; kills the process after that.
    RunResult finish(double seconds);
    std::string out_so_far() const;
    std::string err_so_far() const;

private:
    int pid_ = -1;
    bool done_ = false;
    int raw_status_ = 0;
    std::filesystem::path out_, err_;
};

RunResult run_program(const std::filesystem::path& dir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}, double seconds = 60,
                      const std::string& program = "");

// The child's standard output once it holds `text`, the child has ended or `seconds` passed.
std::string wait_for_output(Child& c, const std::string& text, double seconds);
// Returns once the file `p` exists, the child has ended or `seconds` passed, and a moment
// later, so that a file the child has just made is written out.
void wait_for_file(Child& c, const std::filesystem::path& p, double seconds);

// Whether windows can be opened: an X server named by DISPLAY.
bool have_display();

// How often `piece` stands in `text` (overlapping places counted).
size_t count_of(const std::string& text, const std::string& piece);
