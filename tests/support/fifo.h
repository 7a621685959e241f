// A FIFO at a name the program reads, for tests of readers that must refuse one. Opening a
// FIFO to read waits for a writer: should the code under test do that, a watchdog opens the
// writing end every few seconds and closes it again, so that the stuck reader sees an empty
// file and the test fails on what it checks instead of hanging.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

class FifoAt {
public:
    explicit FifoAt(std::filesystem::path path) : path_(std::move(path)) {
        made_ = mkfifo(path_.c_str(), 0600) == 0;
        watch_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!cv_.wait_for(lock, std::chrono::seconds(3), [this] { return stop_; })) {
                const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) close(fd);  // there was a reader waiting: it now reads nothing
            }
        });
    }
    ~FifoAt() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        watch_.join();
    }
    FifoAt(const FifoAt&) = delete;
    FifoAt& operator=(const FifoAt&) = delete;
    bool made() const { return made_; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    bool made_ = false;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread watch_;
};

// What stands at a name a reader is given, for tests of what it refuses and what it follows:
// a FIFO (owned, with its watchdog, for as long as this lives), a folder, or a symbolic or hard
// link to target. made() tells whether it could be made.
enum class Planted { kFifo, kFolder, kLink, kHardLink };

class PlantedAt {
public:
    PlantedAt(Planted kind, const std::filesystem::path& at, const std::filesystem::path& target = {}) {
        std::error_code ec;
        switch (kind) {
        case Planted::kFifo:
            fifo_.emplace(at);
            made_ = fifo_->made();
            return;
        case Planted::kFolder: made_ = std::filesystem::create_directory(at, ec); return;
        case Planted::kLink: std::filesystem::create_symlink(target, at, ec); break;
        case Planted::kHardLink: std::filesystem::create_hard_link(target, at, ec); break;
        }
        made_ = !ec;
    }
    bool made() const { return made_; }

private:
    std::optional<FifoAt> fifo_;
    bool made_ = false;
};
