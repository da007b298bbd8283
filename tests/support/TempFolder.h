#pragma once
// A folder of a test's own below the temporary folder.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

// A fresh folder whose name starts with prefix, or an empty path when none
// could be made.
inline std::filesystem::path makeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// Removes the folder and all below it; what cannot be removed stays.
inline void removeTempFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
