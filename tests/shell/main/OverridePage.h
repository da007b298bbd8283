#pragma once
#include <filesystem>
#include <fstream>
#include <string>

namespace JUX::test {

// An override page with every folder up to the common application data
// folder as root or the user leaves it: writable by its owner only.
inline std::filesystem::path putOverridePage(const std::filesystem::path& appData, const std::string& subfolder,
                                             const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path path = appData / "Veltmark Online" / subfolder / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<html><body>eigene Seite</body></html>";
    for (fs::path at = path; at != appData.parent_path(); at = at.parent_path())
        fs::permissions(at, fs::is_directory(at) ? fs::perms(0755) : fs::perms(0644));
    return path;
}

}  // namespace JUX::test
