#pragma once
// A private folder for one benchmark run: settings, data, config and
// temporary files stay out of the user's own folders and go with the run.
#include <filesystem>
#include <string>

namespace vlkdatabench {

class BenchFolder {
public:
    // Makes the folder, points the settings store, the data, config, cache,
    // system, runtime and temporary folders into it, names a program folder
    // holding no program, and reopens the settings store.
    explicit BenchFolder(const std::string& prefix);
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace vlkdatabench
