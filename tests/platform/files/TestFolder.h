#pragma once
// Every test runs in a temporary folder of its own: home, XDG folders and
// the machine-wide root point into it, so nothing touches the real home.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/files/Streams.h"
#include "platform/settings/TestHooks.h"
#include "platform/system/Process.h"
#include "tests/support/TempFolder.h"

class TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = makeTempFolder("vlk-files");
        ASSERT_FALSE(root_.empty());
        for (const char* sub : {"home", "data", "config", "cache", "system", "settings", "work"})
            std::filesystem::create_directories(root_ / sub);
        setEnv("HOME", root_ / "home");
        setEnv("XDG_DATA_HOME", root_ / "data");
        setEnv("XDG_CONFIG_HOME", root_ / "config");
        setEnv("XDG_CACHE_HOME", root_ / "cache");
        setEnv("VLK_SYSTEM_ROOT", root_ / "system");
        setEnv("TMPDIR", root_ / "work");
        setEnv("VLK_SETTINGS_ROOT", root_ / "settings");
        platform::settings::testhooks::reopen();
        platform::files::setPathMappingStore(nullptr);
    }

    void TearDown() override {
        platform::files::clearSimulatedRefusals();
        platform::files::setForceSidecarStreams(false);
        platform::files::setFileOperationConfirmation(nullptr);
        platform::files::setPathMappingStore(nullptr);
        platform::system::setLauncher(nullptr);
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        platform::settings::testhooks::reopen();
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        removeTempFolder(root_);
    }

    void setEnv(const std::string& name, const std::filesystem::path& value) {
        if (!saved_.count(name)) {
            const char* old = ::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // The working folder of the test, as text and as a native path.
    std::filesystem::path work() const { return root_ / "work"; }
    platform::Text w(const std::string& rel = {}) const {
        return platform::fromUtf8(rel.empty() ? work().string() : (work() / rel).string());
    }
    std::filesystem::path dataRoot() const { return root_ / "data" / "veltmark"; }

    static void put(const std::filesystem::path& p, const std::string& content) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    static std::string get(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path root_;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};
