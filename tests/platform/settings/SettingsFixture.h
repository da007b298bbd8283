#pragma once
// Every test gets a store of its own in a fresh temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/settings/Registry.h"
#include "platform/settings/TestHooks.h"
#include "tests/support/TempFolder.h"

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = makeTempFolder("vlk-settings").string();
        ASSERT_FALSE(root_.empty());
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
        removeTempFolder(root_);
    }
    std::string root_;
};
