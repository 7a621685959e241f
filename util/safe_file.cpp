#include "util/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Reasons of a refusal, as errno values the helpers set.
constexpr int kLinked = ELOOP;     // a link at the name
constexpr int kOutside = EXDEV;    // the directory part leaves the base
constexpr int kNotPlain = EMLINK;  // not a regular file, or a file with several names
constexpr int kBadName = EINVAL;   // empty, ".", ".." or absolute

bool real_path(const char* path, std::string* out) {
    char* r = ::realpath(path, nullptr);
    if (!r) return false;
    *out = r;
    std::free(r);
    return true;
}

bool inside(const std::string& path, const std::string& dir) {
    if (path == dir) return true;
    if (dir == "/") return path.size() > 1 && path[0] == '/';
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

void report(const char* tag, const char* base, const char* name, int err) {
    const char* why = nullptr;
    switch (err) {
    case kLinked: why = "it is a link"; break;
    case kOutside: why = "its folder lies outside the directory"; break;
    case kNotPlain: why = "it is not a plain file"; break;
    case kBadName: why = "not a file name"; break;
    default: return;
    }
    std::fprintf(stderr, "%s Not writing %s/%s: %s\n", tag ? tag : "[runtime]", base, name, why);
}

// Closes a descriptor without losing the errno of the failure that made the caller give up.
void close_keeping_errno(int fd) {
    const int saved = errno;
    close(fd);
    errno = saved;
}

// Opens the folder `to` (a resolved path inside the resolved folder `from`) by going down from
// `from` one component at a time without following links, so a link swapped in on the way is
// not followed. The descriptor, or -1 with errno set.
int walk_down(const std::string& from, const std::string& to) {
    int fd = open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    size_t at = from.size();
    while (fd >= 0 && at < to.size()) {
        while (at < to.size() && to[at] == '/') ++at;
        size_t end = to.find('/', at);
        if (end == std::string::npos) end = to.size();
        if (end == at) break;
        const std::string part = to.substr(at, end - at);
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close_keeping_errno(fd);
        fd = next;
        at = end;
    }
    return fd;
}

// Opens the folder that holds `name` inside `base` and sets `leaf` to the name's last
// component. The folder is reached from the base's resolved path one component at a time
// without following links, so a link swapped in after the check is not followed either.
// The descriptor, or -1 with errno set.
int open_parent(const char* base, const char* name, std::string* leaf) {
    const std::string n = name ? name : "";
    const size_t slash = n.rfind('/');
    const std::string sub = slash == std::string::npos ? "" : n.substr(0, slash);
    *leaf = slash == std::string::npos ? n : n.substr(slash + 1);
    if (leaf->empty() || *leaf == "." || *leaf == ".." || (!n.empty() && n[0] == '/')) {
        errno = kBadName;
        return -1;
    }
    std::string base_real, dir_real;
    if (!real_path(base, &base_real)) return -1;
    dir_real = base_real;
    if (!sub.empty()) {
        if (!real_path((std::string(base) + "/" + sub).c_str(), &dir_real)) return -1;
        if (!inside(dir_real, base_real)) {
            errno = kOutside;
            return -1;
        }
    }
    return walk_down(base_real, dir_real);
}

// What a descriptor opened without waiting holds, for the readers and writers that take only
// a regular file (with one name, when `one_name`).
enum class Held { kPlain, kNotRegular, kSeveralNames, kUnknown };
Held held_by(int fd, bool one_name) {
    struct stat st;
    if (fstat(fd, &st) != 0) return Held::kUnknown;
    if (!S_ISREG(st.st_mode)) return Held::kNotRegular;
    return one_name && st.st_nlink != 1 ? Held::kSeveralNames : Held::kPlain;
}

// Opened without waiting on a FIFO; once the file is known to be plain, reads and writes wait
// as usual again.
void stop_nonblocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Opens `leaf` in the folder for writing when it is (or is created as) a plain file with one
// name; never follows a link there, never waits on a FIFO. -1 with errno set.
int open_plain(int dir, const char* leaf, int extra) {
    const int fd = openat(dir, leaf, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | extra, 0666);
    if (fd < 0) {
        if (errno == ELOOP) errno = kLinked;
        if (errno == ENXIO) errno = kNotPlain;  // a FIFO nobody reads, or a device
        return -1;
    }
    if (held_by(fd, true) != Held::kPlain) {
        close(fd);
        errno = kNotPlain;
        return -1;
    }
    stop_nonblocking(fd);
    return fd;
}

// A fresh hidden file ".<start of leaf>.tmp-XXXXXXXX" in the folder (short enough for any
// leaf that is itself a valid name), created exclusively: a name planted there is never
// opened. The descriptor, or -1.
int create_temp(int dir, const std::string& leaf, std::string* tmp) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 rng{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = "." + leaf.substr(0, 64) + ".tmp-";
        for (int i = 0; i < 8; ++i) candidate += kChars[rng() % (sizeof kChars - 1)];
        const int fd = openat(dir, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *tmp = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Opens `leaf` in the open folder for reading, without following a link at the name and
// without waiting (on a FIFO, say); -1 when not opened.
int open_leaf(int folder, const char* leaf) {
    return openat(folder, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// A descriptor opened for reading (without waiting) as a stream, when it is a regular file
// (with one name, if `one_name`); otherwise closed, with the refusal reported (unless `tag`
// is null: silent). Null when not opened.
FILE* read_stream(int fd, const char* path, const char* tag, bool one_name) {
    const Held held = held_by(fd, one_name);
    if (held == Held::kUnknown) {
        close_keeping_errno(fd);
        return nullptr;
    }
    if (held != Held::kPlain) {
        close(fd);
        if (tag)
            std::fprintf(stderr, "%s Not reading %s: %s\n", tag, path,
                         held == Held::kNotRegular ? "it is not a plain file" : "it has more than one name (a hard link)");
        errno = kNotPlain;
        return nullptr;
    }
    stop_nonblocking(fd);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close_keeping_errno(fd);
    }
    return f;
}

}  // namespace

FILE* safe_file_open(const char* base, const char* name, SafeOpen mode, const char* tag) {
    std::string leaf;
    const int dir = open_parent(base, name, &leaf);
    if (dir < 0) {
        report(tag, base, name, errno);
        return nullptr;
    }
    const int fd = open_plain(dir, leaf.c_str(), mode == SafeOpen::kAppend ? O_APPEND : 0);
    const int err = errno;
    close(dir);
    if (fd < 0) {
        report(tag, base, name, err);
        return nullptr;
    }
    if (mode == SafeOpen::kTruncate && ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, mode == SafeOpen::kAppend ? "a" : "w");
    if (!f) close(fd);
    return f;
}

int safe_file_begin(SafeFile* out, const char* base, const char* name, const char* tag) {
    *out = SafeFile{};
    std::string leaf;
    const int dir = open_parent(base, name, &leaf);
    if (dir < 0) {
        report(tag, base, name, errno);
        return 0;
    }
    std::string tmp;
    const int fd = create_temp(dir, leaf, &tmp);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            close(fd);
            unlinkat(dir, tmp.c_str(), 0);
        }
        close(dir);
        return 0;
    }
    out->f = f;
    out->dir = dir;
    out->tmp = std::move(tmp);
    out->leaf = std::move(leaf);
    return 1;
}

int safe_file_commit(SafeFile* file) {
    if (!file->f) return 0;
    bool ok = std::fflush(file->f) == 0 && !std::ferror(file->f);
    ok = std::fclose(file->f) == 0 && ok;
    file->f = nullptr;
    // renameat replaces whatever carries the name (a link itself, not what it points to).
    ok = ok && renameat(file->dir, file->tmp.c_str(), file->dir, file->leaf.c_str()) == 0;
    if (!ok) unlinkat(file->dir, file->tmp.c_str(), 0);
    close(file->dir);
    file->dir = -1;
    return ok ? 1 : 0;
}

void safe_file_abort(SafeFile* file) {
    if (file->f) std::fclose(file->f);
    file->f = nullptr;
    if (file->dir >= 0) {
        unlinkat(file->dir, file->tmp.c_str(), 0);
        close(file->dir);
    }
    file->dir = -1;
}

int safe_file_write_all(const char* base, const char* name, const void* data, size_t size, const char* tag) {
    SafeFile out;
    if (!safe_file_begin(&out, base, name, tag)) return 0;
    if (size > 0 && std::fwrite(data, 1, size, out.f) != size) {
        safe_file_abort(&out);
        return 0;
    }
    return safe_file_commit(&out);
}

int safe_file_resolve_inside(const char* dir, const char* path, std::string* resolved) {
    std::string dir_real, path_real;
    if (!real_path(dir, &dir_real) || !real_path(path, &path_real)) return -1;
    if (path_real == dir_real || !inside(path_real, dir_real)) return 0;
    *resolved = std::move(path_real);
    return 1;
}

PathParts safe_file_split(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return {".", path};
    return {std::string(path, static_cast<size_t>(slash == path ? 1 : slash - path)), slash + 1};
}

FILE* safe_file_read(const char* path, const char* tag) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return read_stream(fd, path, tag ? tag : "[runtime]", false);
}

FILE* safe_file_read_own(const char* dir, const char* leaf) {
    const int folder = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return nullptr;
    const int fd = open_leaf(folder, leaf);
    close_keeping_errno(folder);
    return fd < 0 ? nullptr : read_stream(fd, leaf, nullptr, true);
}

int safe_file_read_inside(const char* dir, const char* path, FILE** out, std::string* resolved, const char* tag) {
    *out = nullptr;
    std::string real;
    const int where = safe_file_resolve_inside(dir, path, &real);
    if (where != 1) return where;
    std::string dir_real;
    if (!real_path(dir, &dir_real)) return -1;
    if (!inside(real, dir_real)) return 0;  // the directory itself moved meanwhile
    const size_t slash = real.rfind('/');
    const int folder = walk_down(dir_real, slash == 0 ? "/" : real.substr(0, slash));
    if (folder < 0) return -1;
    const int fd = open_leaf(folder, real.c_str() + slash + 1);
    close_keeping_errno(folder);
    if (fd < 0) return -1;
    *out = read_stream(fd, path, tag ? tag : "[runtime]", true);
    if (!*out) return errno == kNotPlain ? -2 : -1;
    if (resolved) *resolved = std::move(real);
    return 1;
}
