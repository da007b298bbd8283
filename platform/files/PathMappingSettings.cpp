// The mapping table of Windows paths, kept in the user's settings store so
// that it is configured once per user like any other setting.
#include <algorithm>

#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"

namespace platform::files {
namespace {

using namespace platform::settings;

// One value per mapping: the name is the Windows prefix, the data the local
// folder (REG_SZ when Windows-1252 holds it, else its UTF-8 bytes as
// REG_BINARY, so no folder name is ever damaged).
constexpr char16_t kKey[] = u"Software\\Veltmark\\Platform\\Path Mappings";
constexpr Long ERROR_NO_MORE_ITEMS = 259;

bool ansiOnly(TextView t) {
    return std::all_of(t.begin(), t.end(), [](char16_t c) { return isAnsiChar(c); });
}

class SettingsMappingStore : public PathMappingStore {
public:
    std::optional<std::vector<PathMapping>> load() override {
        HKEY key = 0;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != settings::ERROR_SUCCESS) return std::nullopt;
        std::vector<PathMapping> table;
        for (DWORD index = 0;; ++index) {
            Text name;
            DWORD cchName = 16384, type = 0, cbData = 0;
            Long rc = RegEnumValue(key, index, &name, &cchName, &type, nullptr, &cbData);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            if (rc != settings::ERROR_SUCCESS) continue;
            Bytes data(cbData);
            cchName = 16384;
            if (RegEnumValue(key, index, &name, &cchName, &type, data.data(), &cbData) != settings::ERROR_SUCCESS)
                continue;
            data.resize(cbData);
            Text folder;
            if (type == REG_BINARY) {
                folder = fromUtf8(std::string(data.begin(), data.end()));
            } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
                while (!data.empty() && data.back() == 0) data.pop_back();
                folder = fromAnsiBytes(data);
            } else {
                continue;
            }
            table.push_back({name, folder});
        }
        RegCloseKey(key);
        return table;
    }

    void save(const std::vector<PathMapping>& table) override {
        HKEY key = 0;
        if (RegCreateKey(HKEY_CURRENT_USER, kKey, &key) != settings::ERROR_SUCCESS) return;
        // Each value is written in a transaction of its own; stale entries go
        // last, so an interrupted save leaves no entry missing.
        for (const auto& m : table) {
            if (ansiOnly(m.localFolder)) {
                Bytes data = toAnsiBytes(m.localFolder);
                RegSetValueEx(key, m.windowsPrefix, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
            } else {
                std::string utf8 = toUtf8(m.localFolder);
                RegSetValueEx(key, m.windowsPrefix, REG_BINARY, reinterpret_cast<const Byte*>(utf8.data()),
                              static_cast<DWORD>(utf8.size()));
            }
        }
        std::vector<Text> stale;
        for (DWORD index = 0;; ++index) {
            Text name;
            DWORD cchName = 16384;
            Long rc = RegEnumValue(key, index, &name, &cchName, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            if (rc != settings::ERROR_SUCCESS) continue;
            const Text folded = foldName(name);
            if (std::none_of(table.begin(), table.end(),
                             [&](const PathMapping& m) { return foldName(m.windowsPrefix) == folded; }))
                stale.push_back(name);
        }
        for (const auto& name : stale) RegDeleteValue(key, name);
        RegCloseKey(key);
    }
};

}  // namespace

std::shared_ptr<PathMappingStore> settingsPathMappingStore() { return std::make_shared<SettingsMappingStore>(); }

}  // namespace platform::files
