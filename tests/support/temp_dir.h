// A scratch directory for a test, removed with everything in it when the object goes.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const char* prefix = "brivantis") {
        std::string tmpl = "/tmp/" + std::string(prefix) + "_XXXXXX";
        char* made = mkdtemp(tmpl.data());
        path = made ? made : std::filesystem::temp_directory_path();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const char* name) const { return (path / name).string(); }
};
