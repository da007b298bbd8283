#pragma once
// Every test gets a store of its own in a fresh temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/settings/Registry.h"
#include "platform/settings/TestHooks.h"

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string base = std::filesystem::temp_directory_path() / "vlk-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(base.data()), nullptr);
        root_ = base;
        ::setenv("VLK_SETTINGS_ROOT", root_.c_str(), 1);
        ::unsetenv("VLK_MACHINE_WRITE");
        platform::settings::testhooks::reopen();
        platform::settings::testhooks::clearRefusals();
        platform::settings::testhooks::setMachineWriteRight(1);
        platform::settings::testhooks::setWriteHook(nullptr);
    }
    void TearDown() override {
        platform::settings::testhooks::reopen();
        platform::settings::testhooks::clearRefusals();
        platform::settings::testhooks::setMachineWriteRight(-1);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string root_;
};
