#pragma once
// The folder of one benchmark run: the settings store and the files the
// benchmark makes, created at the first call and removed at exit.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/settings/TestHooks.h"

namespace celleditorbench {

inline const std::string& runFolder(const char* prefix) {
    static const std::string folder = [prefix] {
        std::string f = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(f.data())) std::abort();
        ::setenv("VLK_SETTINGS_ROOT", f.c_str(), 1);
        platform::settings::testhooks::reopen();
        return f;
    }();
    // Registered once the folder's name is complete, so the removal runs
    // before that name is destroyed at exit.
    static const bool removedAtExit = [] {
        return std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }) == 0;
    }();
    (void)removedAtExit;
    return folder;
}

}  // namespace celleditorbench
