#pragma once
// The per-user folders the libraries write to (data, settings, cache and
// temporary files), moved into a test's own folder until restored.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class RedirectedUserFolders {
public:
    RedirectedUserFolders() = default;
    RedirectedUserFolders(const RedirectedUserFolders&) = delete;
    RedirectedUserFolders& operator=(const RedirectedUserFolders&) = delete;
    ~RedirectedUserFolders() { restore(); }

    // Points each variable at a subfolder of folder named after it.
    void into(const std::filesystem::path& folder) {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            const auto dir = folder / name;
            std::filesystem::create_directories(dir);
            ::setenv(name, dir.c_str(), 1);
        }
    }

    void restore() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        saved_.clear();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
