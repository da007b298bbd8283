#pragma once
// Every test gets a settings store of its own in a fresh temporary folder
// and an accessor on "Software\Veltmark\Test".
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/settings/Registry.h"
#include "platform/settings/TestHooks.h"
#include "src/gen/registry/vlkRegistry.h"
#include "tests/support/TempFolder.h"

namespace regtest {

using namespace vlk;
using platform::Long;
using platform::Text;
namespace reg = platform::settings;
namespace hooks = platform::settings::testhooks;

constexpr Long HKCU = VLKREGISTRYMAINKEYS::HKEY_CURRENT_USER;
constexpr Long HKLM = VLKREGISTRYMAINKEYS::HKEY_LOCAL_MACHINE;
constexpr Long StdRoot = VLKREGISTRYMAINKEYS::Std;
constexpr Long StdFlags = VLKREGISTRYWRITEBACK::Std;
inline const Text kBase = u"Software\\Veltmark\\Test";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = makeTempFolder("vlk-registry").string();
        ASSERT_FALSE(root_.empty());
        ::setenv("VLK_SETTINGS_ROOT", root_.c_str(), 1);
        hooks::reopen();
        hooks::clearRefusals();
        hooks::setMachineWriteRight(1);
        registry = std::make_shared<vlkRegistry>(u"Test");
    }
    void TearDown() override {
        registry.reset();
        hooks::reopen();
        hooks::clearRefusals();
        hooks::setMachineWriteRight(-1);
        removeTempFolder(root_);
    }

    // The store's own view, independent of the accessor.
    static bool keyExists(Long root, const Text& path) {
        reg::HKEY key = 0;
        if (reg::RegOpenKeyEx(root, path, 0, reg::KEY_READ, &key) != reg::ERROR_SUCCESS) return false;
        reg::RegCloseKey(key);
        return true;
    }
    static bool stored(Long root, const Text& path, const Text& name, Text& text) {
        return reg::readText(root, path, name, text) == reg::ERROR_SUCCESS;
    }
    static Text storedText(Long root, const Text& path, const Text& name) {
        Text text;
        EXPECT_TRUE(stored(root, path, name, text)) << platform::toUtf8(path) << " " << platform::toUtf8(name);
        return text;
    }
    static void put(const Text& name, const Text& text, const Text& path = kBase, Long root = HKCU) {
        ASSERT_EQ(reg::writeText(root, path, name, text), reg::ERROR_SUCCESS);
    }

    // Value let with the common arguments.
    bool let(const Text& name, const Text& text, const Text& path = u"[_Std]", Long type = reg::REG_SZ,
             Long root = StdRoot) {
        bool ok = false;
        registry->LetValue(name, u"", path, StdFlags, root, &ok, &type, text);
        return ok;
    }

    std::string root_;
    std::shared_ptr<vlkRegistry> registry;
};

}  // namespace regtest
