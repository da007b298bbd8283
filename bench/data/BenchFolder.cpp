// A private folder for one benchmark run.
#include "bench/data/BenchFolder.h"

#include <stdlib.h>

#include "platform/settings/TestHooks.h"
#include "tests/support/TempFolder.h"

namespace vlkdatabench {

BenchFolder::BenchFolder(const std::string& prefix) : folder_(makeTempFolder(prefix)) {
    std::filesystem::create_directories(folder_ / "settings");
    setenv("VLK_SETTINGS_ROOT", (folder_ / "settings").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
    setenv("VLK_SYSTEM_ROOT", (folder_ / "system").c_str(), 1);
    setenv("VLK_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
    // No program of the system is started for an object a benchmark's code
    // asks for (the main application's, say): it would outlive the run.
    setenv("VLK_PROGRAM_DIR", (folder_ / "no-programs").c_str(), 1);
    setenv("TMPDIR", folder_.c_str(), 1);
    platform::settings::testhooks::reopen();
}

BenchFolder::~BenchFolder() { removeTempFolder(folder_); }

}  // namespace vlkdatabench
