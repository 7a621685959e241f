// Files the program writes at names it fixes itself (traces, logs, dumps, caches) or that a
// debug client chooses (screenshots), in a directory that other processes may also write
// into: such a file is never written through a link, and never outside its directory.
//
// Each call takes a base directory and a relative name under it ("sub/file.png"). The base
// itself is the program's own choice and may be reached through links; the directory part
// of the name must resolve to a folder inside the base (a linked subfolder pointing
// elsewhere is refused), and the last component is never followed. A refusal for one of
// these reasons prints "<tag> Not writing <base>/<name>: <why>" on standard error; a
// missing directory and other plain failures are silent (the caller reports them if it
// wants to).
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

enum class SafeOpen { kTruncate, kAppend };

// Opens the file for writing as it grows (traces, logs): created when missing, kept (for
// kAppend) or emptied (kTruncate) when it is a plain file. A link, or a file with more than
// one name (a hard link), at the name is refused. Null when not opened.
FILE* safe_file_open(const char* base, const char* name, SafeOpen mode, const char* tag);

// A path as the base and name the calls here take: the folder part ("." without one, "/" for
// a file at the root) and the last component.
struct PathParts {
    std::string dir;
    std::string leaf;
};
PathParts safe_file_split(const char* path);

// A file written whole under a temporary name beside its target, then renamed onto the
// name: nothing ever writes through what was at the name (a link there is replaced, not
// followed), and the name only ever holds a complete file.
struct SafeFile {
    FILE* f = nullptr;
    int dir = -1;
    std::string tmp;
    std::string leaf;
};
// Starts the file; its FILE* is in `out->f`. 1 when started, 0 when not (nothing left open).
int safe_file_begin(SafeFile* out, const char* base, const char* name, const char* tag);
// Flushes, closes and renames it into place; 1 when the whole file was written and now
// carries the name, 0 otherwise (the temporary is then removed). Ends the file either way.
int safe_file_commit(SafeFile* file);
// Drops an unfinished file (its temporary is removed).
void safe_file_abort(SafeFile* file);
// The whole file at once: `size` bytes of `data`, as begin, write and commit make it; 1 when
// it now carries the name.
int safe_file_write_all(const char* base, const char* name, const void* data, size_t size, const char* tag);

// Where `path` leads, for reading a file that must lie inside the directory `dir` (links are
// followed only where they stay inside): 1 with the resolved path when it lies inside, 0 when
// it leads out of the directory, -1 when it cannot be resolved (a missing file, say).
int safe_file_resolve_inside(const char* dir, const char* path, std::string* resolved);

// Files the program reads. Only a regular file is read: opening a FIFO waits for a writer,
// and reading a device or a folder gives no file at all. The file is opened without waiting
// and examined through the opened descriptor, so nothing can be swapped in between. A refusal
// prints "<tag> Not reading <path>: <why>" on standard error; a file that cannot be opened
// (a missing one, say) is silent, with errno set, for the caller to report.

// Opens a file the user names (a ROM, a script, a save state, a settings file) for reading.
// Links are followed: the user's own files may be links. Null when not opened.
FILE* safe_file_read(const char* path, const char* tag);

// Opens for reading a file that must lie inside the directory `dir`: links are followed only
// where they stay inside, and the file is then reached from the directory without following
// any link (one swapped in after the check is not followed either). A file with more than one
// name is refused too, since a hard link may be a file from outside. 1 with the open file in
// `out` (and its resolved path in `resolved`, when given); 0 when the name leads out of the
// directory (silent, for the caller to report); -1 when it cannot be resolved or opened
// (silent); -2 when refused with a message.
int safe_file_read_inside(const char* dir, const char* path, FILE** out, std::string* resolved, const char* tag);

// Opens for reading a file the program writes itself at `leaf` in the folder `dir` (a
// cache): only a plain file with one name, never through a link at the name. Silent; null
// when there is no such file.
FILE* safe_file_read_own(const char* dir, const char* leaf);
