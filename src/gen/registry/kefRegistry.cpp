#include "vlkGen/kefRegistry.h"

#include <algorithm>
#include <charconv>

#include "platform/base/conversion/Digits.h"
#include "platform/base/text/Strings.h"
#include "platform/files/Paths.h"
#include "platform/forms/lists/ListBox.h"
#include "platform/settings/Registry.h"
#include "src/gen/crypt/KeyDefaults.h"
#include "src/gen/files/FilePaths.h"
#include "src/gen/ports/MessageBoxes.h"
#include "src/gen/ports/WorkControls.h"
#include "src/gen/registry/LibrarySettings.h"
#include "src/gen/registry/RegistryNumbers.h"
#include "src/gen/registry/vlkRegistry.h"
#include "src/gen/struc/StrucText.h"
#include "src/gen/values/ValueConversions.h"
#include "src/gen/values/WordFunctions.h"

namespace vlkGen {

namespace reg = platform::settings;
namespace com = platform::com;

namespace {

constexpr TextView ProductKey = u"SOFTWARE\\Veltmark\\Brindlet\\";

// Open keys are closed on every way out.
struct KeyHandle {
    reg::HKEY key = 0;
    ~KeyHandle() {
        if (key != 0) reg::RegCloseKey(key);
    }
};

using platform::decimal;

Text upperHex(uint32_t value) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    Text out(digits, end);
    for (char16_t& c : out) c = platform::upperChar(c);
    return out;
}

// A value as the listing shows it, by its type.
Text shownValue(reg::DWORD type, const platform::Bytes& data) {
    if (data.size() > 19999) return u"(Value too large to display)";
    Text shown;
    switch (type) {
    case reg::REG_SZ: {
        platform::Bytes text = data;
        if (!text.empty() && text.back() == 0) text.pop_back();
        shown = u"\"" + platform::fromAnsiBytes(text) + u"\"";
        break;
    }
    case reg::REG_BINARY:
        // Bytes below 16 lose their leading zero unless they are digits.
        for (platform::Byte b : data) shown += (b < 10 ? u"0" : u"") + upperHex(b) + u" ";
        break;
    case reg::REG_DWORD: {
        uint32_t value = 0;
        for (size_t i = std::min<size_t>(data.size(), 4); i > 0; --i) value = value << 8 | data[i - 1];
        shown = u"&H" + upperHex(value) + u" (" + decimal(value) + u")";
        break;
    }
    case reg::REG_MULTI_SZ:
        shown = platform::fromAnsiBytes(data);
        std::replace(shown.begin(), shown.end(), u'\0', u' ');
        break;
    case reg::REG_FULL_RESOURCE_DESCRIPTOR:
        shown = u"REG_FULL_RESOURCE_DESCRIPTOR";
        break;
    default:
        shown = platform::fromAnsiBytes(data);
    }
    return shown.empty() ? Text(u"(value not set)") : shown;
}

// The code of a deletion the accessor refused: what the registry answers
// when the last step is asked again.
Long keyDeleteCode(Long root, const Text& path) {
    if (!reg::isValidRoot(root)) return reg::ERROR_INVALID_HANDLE;
    KeyHandle probe;
    if (Long rc = reg::RegOpenKeyEx(root, path, 0, reg::KEY_READ, &probe.key)) return rc;
    const size_t cut = path.rfind(u'\\');
    KeyHandle parent;
    const Text parentPath = cut == Text::npos ? Text() : path.substr(0, cut);
    if (Long rc = reg::RegOpenKeyEx(root, parentPath, 0, reg::KEY_WRITE, &parent.key)) return rc;
    return reg::RegDeleteKey(parent.key, cut == Text::npos ? path : path.substr(cut + 1));
}

Long valueDeleteCode(Long root, const Text& path, const Text& name) {
    if (!reg::isValidRoot(root)) return reg::ERROR_INVALID_HANDLE;
    KeyHandle key;
    if (Long rc = reg::RegOpenKeyEx(root, path, 0, reg::KEY_WRITE, &key.key)) return rc;
    return reg::RegDeleteValue(key.key, name);
}

bool isSecretSetting(reg::HKEY root, const Text& path, const Text& name) {
    using detail::SecretKey;
    if (root != reg::HKEY_CURRENT_USER || !platform::equalsNoCase(path, detail::kSecretKeyPath)) return false;
    for (SecretKey key : detail::kAllSecretKeys)
        if (platform::equalsNoCase(name, detail::secretKeySettingName(key))) return true;
    return false;
}

// The leading decimal digits of a plug-in's value name order the plug-ins.
size_t orderDigits(const Text& name) {
    size_t n = 0;
    while (n < name.size() && name[n] >= u'0' && name[n] <= u'9') ++n;
    return n;
}

// At least one of the blank-separated rights reads true in the profile.
bool permitted(Text rights, const Text& profile) {
    if (platform::Trim(rights).empty()) return true;
    if (profile.empty()) return false;
    for (Text right = GetWord(rights); !right.empty(); right = GetWord(rights))
        if (CorrectBool(detail::ReadField(detail::CodecSettings{}, profile, right))) return true;
    return false;
}

}  // namespace

kefRegistry::kefRegistry() = default;
kefRegistry::~kefRegistry() = default;

Text kefRegistry::ClassVersion() const { return Text(StdClassVersion); }

Text kefRegistry::MyKeyPath(const Text& subKey) const {
    TextView sub = subKey;
    if (sub.starts_with(u'-')) sub.remove_prefix(1);
    return Text(ProductKey) + mySettingBase_ + Text(sub);
}

Text kefRegistry::GetValue(Long pMainKey, Text& pSubKey, const Text& pValueName) {
    if (!reg::isValidRoot(pMainKey)) return {};
    if (pSubKey.ends_with(u'\\')) pSubKey.pop_back();
    KeyHandle key;
    registry_error_ = reg::RegOpenKeyEx(pMainKey, pSubKey, 0, reg::KEY_READ, &key.key);
    if (registry_error_ != reg::ERROR_SUCCESS) return {};
    reg::DWORD longest = 0;
    reg::RegQueryInfoKey(key.key, nullptr, nullptr, nullptr, nullptr, nullptr, &longest);
    platform::Bytes buffer(longest + 1, 0);
    reg::DWORD type = 0;
    reg::DWORD length = static_cast<reg::DWORD>(buffer.size());
    registry_error_ = reg::RegQueryValueEx(key.key, pValueName, &type, buffer.data(), &length);
    if (registry_error_ != reg::ERROR_SUCCESS) return {};
    // Texts end with their terminator; binary data get a byte added so that
    // cutting the last one leaves them whole.
    if (type == reg::REG_BINARY) ++length;
    if (length == 0) return {};
    buffer.resize(std::min<size_t>(length - 1, buffer.size()));
    return platform::fromAnsiBytes(buffer);
}

Text kefRegistry::GetValue(Long pMainKey, platform::TextView pSubKey, const Text& pValueName) {
    Text path(pSubKey);
    return GetValue(pMainKey, path, pValueName);
}

Text kefRegistry::GetMyValue(const Text& pValueName, const Text& pSubKey) {
    Text path = MyKeyPath(pSubKey);
    return GetValue(reg::HKEY_LOCAL_MACHINE, path, pValueName);
}

bool kefRegistry::GetMyValueBoolean(const Text& pValueName, const Text& pSubKey) {
    return CorrectBool(GetMyValue(pValueName, pSubKey));
}

double kefRegistry::GetMyValueDBL(const Text& pValueName, const Text& pSubKey) {
    return CorrectDBL(GetMyValue(pValueName, pSubKey));
}

bool kefRegistry::GetValueBoolean(Long pMainKey, const Text& pSubKey, const Text& pValueName,
                                  const Text& pDefault) {
    Text path = pSubKey;
    const Text value = GetValue(pMainKey, path, pValueName);
    return CorrectBool(value.empty() ? pDefault : value);
}

Long kefRegistry::SetValue(Long pMainKey, const Text& pSubKey, const Text& pValueName, const Text& pValue,
                           Long pregCurrentType, bool iMessageIfNoSuccess) {
    if (pregCurrentType != reg::REG_SZ && pregCurrentType != reg::REG_BINARY && pregCurrentType != reg::REG_DWORD)
        return 0;
    if (!reg::isValidRoot(pMainKey)) return 0;
    KeyHandle key;
    if (Long rc = reg::RegCreateKey(pMainKey, pSubKey, &key.key)) return rc;
    platform::Bytes data;
    if (pregCurrentType == reg::REG_DWORD) {
        const auto number = static_cast<uint32_t>(vlk::registrynumbers::dwordFromText(pValue));
        data = {static_cast<platform::Byte>(number), static_cast<platform::Byte>(number >> 8),
                static_cast<platform::Byte>(number >> 16), static_cast<platform::Byte>(number >> 24)};
    } else {
        data = platform::toAnsiBytes(pValue);
    }
    const Long rc = reg::RegSetValueEx(key.key, pValueName, static_cast<reg::DWORD>(pregCurrentType), data.data(),
                                       static_cast<reg::DWORD>(data.size()));
    if (rc != reg::ERROR_SUCCESS && iMessageIfNoSuccess && !GetMyValueBoolean(u"DisableRegKeyAccessMessage"))
        messageBoxes().MissingAccessRights(1, detail::PathName(pSubKey, pValueName));
    return rc;
}

void kefRegistry::SetMyValue(const Text& pValueName, const Text& pValue, Long pregCurrentType, const Text& pSubKey,
                             bool iMessageIfNoSuccess) {
    SetValue(reg::HKEY_LOCAL_MACHINE, MyKeyPath(pSubKey), pValueName, pValue, pregCurrentType, iMessageIfNoSuccess);
}

Long kefRegistry::DelKey(Long pMainKey, const Text& pSubKey) {
    Text path = pSubKey;
    Long root = pMainKey;
    if (LibrarySettings().KeyDelete(path, root, true)) return 0;
    return keyDeleteCode(root, path);
}

Long kefRegistry::DelVal(Long pMainKey, const Text& pSubKey) {
    const size_t cut = pSubKey.rfind(u'\\');
    Text path = cut == Text::npos ? Text() : pSubKey.substr(0, cut);
    const Text name = cut == Text::npos ? pSubKey : pSubKey.substr(cut + 1);
    Long root = pMainKey;
    if (LibrarySettings().ValueDelete(name, path, root)) return 0;
    return valueDeleteCode(root, path, name);
}

void kefRegistry::DelMyValue(const Text& pValue, const Text& pSubKey) {
    Text path = MyKeyPath(pSubKey);
    if (!path.ends_with(u'\\')) path += u'\\';
    DelVal(reg::HKEY_LOCAL_MACHINE, path + pValue);
}

Long kefRegistry::EnumKeys(Long pMainKey, const Text& pSubKey, ObjectRef pList, Long& pStartpList) {
    KeyHandle key;
    if (Long rc = reg::RegOpenKeyEx(pMainKey, pSubKey, 0, reg::KEY_READ, &key.key)) return rc;
    reg::DWORD nameLength = 0, classLength = 0;
    reg::RegQueryInfoKey(key.key, nullptr, &nameLength, &classLength, nullptr, nullptr, nullptr);
    for (reg::DWORD index = 0;;) {
        Text name;
        reg::DWORD size = nameLength + 1;
        const Long rc = reg::RegEnumKeyEx(key.key, index, &name, &size);
        if (rc == reg::ERROR_MORE_DATA) {
            nameLength += 5;
            classLength += 5;
            continue;
        }
        if (rc == reg::ERROR_NO_MORE_ITEMS) return 0;
        if (rc != reg::ERROR_SUCCESS) return rc;
        ++index;
        if (name.empty()) continue;
        if (pStartpList == -1) {
            if (pList) com::invoke(pList, u"AddItem", com::VbMethod, {Variant(name)});
        } else {
            if (pList) com::invoke(pList, u"AddItem", com::VbMethod, {Variant(name), Variant(pStartpList)});
            ++pStartpList;
        }
    }
}

Long kefRegistry::EnumKeys(Long pMainKey, const Text& pSubKey, ObjectRef pList) {
    Long append = -1;
    return EnumKeys(pMainKey, pSubKey, std::move(pList), append);
}

Long kefRegistry::EnumValues(Long pMainKey, const Text& pSubKey, ObjectRef pList, bool pAddValues) {
    KeyHandle key;
    if (Long rc = reg::RegOpenKeyEx(pMainKey, pSubKey, 0, reg::KEY_READ, &key.key)) return rc;
    reg::DWORD nameLength = 0, dataLength = 0;
    reg::RegQueryInfoKey(key.key, nullptr, nullptr, nullptr, nullptr, &nameLength, &dataLength);
    size_t column = nameLength;
    for (reg::DWORD index = 0;;) {
        Text name;
        reg::DWORD nameSize = nameLength + 1;
        reg::DWORD type = 0;
        platform::Bytes data(dataLength + 1);
        reg::DWORD dataSize = static_cast<reg::DWORD>(data.size());
        const Long rc = reg::RegEnumValue(key.key, index, &name, &nameSize, &type, data.data(), &dataSize);
        if (rc == reg::ERROR_MORE_DATA) {
            nameLength += 5;
            dataLength += 5;
            continue;
        }
        if (rc == reg::ERROR_NO_MORE_ITEMS) return 0;
        if (rc != reg::ERROR_SUCCESS) return rc;
        ++index;
        data.resize(dataSize);
        const Text shownName = name.empty() ? Text(u"(Default)") : name;
        Text line = shownName;
        if (pAddValues) {
            column = std::max(column, shownName.size());
            line += Text(column - shownName.size() + 1, u' ') + shownValue(type, data);
        }
        com::invoke(pList, u"AddItem", com::VbMethod, {Variant(line)});
        if (pAddValues) {
            try {
                const Variant at = com::invoke(pList, u"NewIndex", com::VbGet);
                com::invoke(pList, u"ItemData", com::VbLet, {at, Variant(static_cast<Long>(shownName.size()))});
            } catch (const platform::Error&) {
            }
        }
    }
}

void kefRegistry::EnumMyKeys(ObjectRef pList, const Text& pSubKey) {
    EnumKeys(reg::HKEY_LOCAL_MACHINE, MyKeyPath(pSubKey), std::move(pList));
}

void kefRegistry::EnumMyValues(ObjectRef pList, const Text& pSubKey, bool pAddValues) {
    EnumValues(reg::HKEY_LOCAL_MACHINE, MyKeyPath(pSubKey), std::move(pList), pAddValues);
}

Variant kefRegistry::GetPlugInArray(std::vector<PlugInArray>& pPlugIn, const Text& pDestination,
                                    const Text& pProfile) {
    pPlugIn.assign(1, PlugInArray{});
    // Any sorted list serves; the container's is the library's own.
    auto list = workControls()->lstTemp();
    list->Clear();
    EnumMyValues(list, u"PlugIns", true);

    bool first = true;
    const Long count = list->ListCount();
    for (Long i = 0; i < count; ++i) {
        const Text line = list->List(i);
        const size_t quote = line.find(u'"');
        if (quote == Text::npos) continue;
        const Text name = platform::Trim(TextView(line).substr(0, quote));
        Text definition = line.substr(quote + 1);
        if (definition.ends_with(u'"')) definition.pop_back();
        const size_t digits = orderDigits(name);
        PlugInArray entry;
        entry.LibName = name.substr(digits);
        entry.OrigDef = definition;
        entry.Visible = digits == 0 || CorrectDBL(name.substr(0, digits)) > 0;
        Text destination;
        bool allowed = true;
        if (platform::Like(definition, u"<*>*<*>")) {
            const detail::CodecSettings codec;
            entry.Command = detail::ReadField(codec, definition, u"command");
            entry.Caption = detail::ReadField(codec, definition, u"caption");
            destination = detail::ReadField(codec, definition, u"destination");
            entry.Parameter = detail::ReadField(codec, definition, u"parameter");
            allowed = permitted(detail::ReadField(codec, definition, u"permission"), pProfile);
            Text visible = u"visible";
            if (detail::FieldExists(definition, visible))
                entry.Visible = CorrectBool(detail::ReadField(codec, definition, u"visible"));
        } else {
            Text rest = definition;
            entry.Command = GetWordX(rest, u"@");
            entry.Caption = GetWordX(rest, u"@");
            destination = GetWordX(rest, u"@");
            entry.Parameter = rest;
        }
        if (destination.empty()) destination = u"main";
        if (!allowed ||
            platform::InStr(u" " + destination + u" ", u" " + pDestination + u" ", platform::vbTextCompare) == 0)
            continue;
        if (first) {
            pPlugIn.front() = std::move(entry);
            first = false;
        } else {
            pPlugIn.push_back(std::move(entry));
        }
    }
    return {};
}

void kefRegistry::Export(const Text& pFileName) {
    const auto file = platform::files::nativePath(pFileName);
    if (!file) return;
    reg::exportKeys({{reg::HKEY_LOCAL_MACHINE, Text()},
                     {reg::HKEY_CURRENT_USER, Text()},
                     {reg::HKEY_CLASSES_ROOT, Text()},
                     {reg::HKEY_USERS, Text()},
                     {reg::HKEY_CURRENT_CONFIG, Text()}},
                    *file, &isSecretSetting);
}

Long kefRegistry::GetMainKey(const Text& pKeyName) {
    const Text upper = platform::UCase(pKeyName);
    if (upper.starts_with(u"HKEY_CURRENT_CONFIG")) return reg::HKEY_CURRENT_CONFIG;
    static constexpr std::pair<TextView, reg::HKEY> Roots[] = {
        {u"HKEY_CLASS", reg::HKEY_CLASSES_ROOT},     {u"HKEY_CURRE", reg::HKEY_CURRENT_USER},
        {u"HKEY_LOCAL", reg::HKEY_LOCAL_MACHINE},    {u"HKEY_USERS", reg::HKEY_USERS},
        {u"HKEY_PERFO", reg::HKEY_PERFORMANCE_DATA}, {u"HKEY_DYN_D", reg::HKEY_DYN_DATA},
    };
    const TextView head = TextView(upper).substr(0, 10);
    for (const auto& [name, root] : Roots)
        if (head == name) return root;
    return 0;
}

Text kefRegistry::RegError(Long pErrorCode) {
    switch (pErrorCode) {
    case 2:
    case 1010: return u"Bad Key Name!";
    case 4:
    case 1012: return u"Can't Read Key";
    case 5: return u"Access to this key is denied.";
    case 8:
    case 14: return u"Out of memory";
    case 87: return u"Invalid Parameter";
    case 234: return u"Error - There is more data than the buffer can handle!";
    case 1009:
    case 1015: return u"The Registry Database is corrupt!";
    case 1011: return u"Can't Open Key";
    case 1013: return u"Can't Write Key";
    default: return u"Undefined Key Error Code" + Text(pErrorCode >= 0 ? u" " : u"") + decimal(pErrorCode) + u"!";
    }
}

const platform::com::DispatchTable* kefRegistry::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefRegistry;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"mySettingBase", VbGet, [](C& c) { return c.mySettingBase(); }},
        {u"mySettingBase", VbLet, [](C& c, Args a) { c.mySettingBase(a[0].toText()); }, 1},
        {u"registry_error", VbGet, [](C& c) { return c.registry_error(); }},
        {u"registry_error", VbLet, [](C& c, Args a) { c.registry_error(a[0].toLong()); }, 1},
        {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
        {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toText()); }, 1},
        {u"GetMyValueBoolean", VbMethod,
         [](C& c, Args a) { return c.GetMyValueBoolean(a[0].toText(), a[1].toText()); }, 1, {Variant(u"")}},
        {u"GetMyValueDBL", VbMethod,
         [](C& c, Args a) { return c.GetMyValueDBL(a[0].toText(), a[1].toText()); }, 1, {Variant(u"")}},
        {u"ClassVersion", VbMethod, [](C& c) { return c.ClassVersion(); }},
        {u"Export", VbMethod, [](C& c, Args a) { c.Export(a[0].toText()); }, 1},
        {u"GetMainKey", VbMethod, [](C& c, Args a) { return c.GetMainKey(a[0].toText()); }, 1},
        {u"DelKey", VbMethod, [](C& c, Args a) { return c.DelKey(a[0].toLong(), a[1].toText()); }, 2},
        {u"DelVal", VbMethod, [](C& c, Args a) { return c.DelVal(a[0].toLong(), a[1].toText()); }, 2},
        {u"EnumKeys", VbMethod, [](C& c, Args a) {
             Long start = a[3].toLong();
             const Long rc = c.EnumKeys(a[0].toLong(), a[1].toText(), a[2].toObject(), start);
             a[3] = Variant(start);
             return rc;
         }, 3, {Long(-1)}},
        {u"EnumValues", VbMethod, [](C& c, Args a) {
             return c.EnumValues(a[0].toLong(), a[1].toText(), a[2].toObject(), a[3].toBool());
         }, 3, {true}},
        {u"GetMyValue", VbMethod, [](C& c, Args a) { return c.GetMyValue(a[0].toText(), a[1].toText()); }, 1,
         {Variant(u"")}},
        {u"GetValue", VbMethod, [](C& c, Args a) {
             Text path = a[1].toText();
             Text value = c.GetValue(a[0].toLong(), path, a[2].toText());
             a[1] = Variant(std::move(path));
             return value;
         }, 3},
        {u"GetValueBoolean", VbMethod, [](C& c, Args a) {
             return c.GetValueBoolean(a[0].toLong(), a[1].toText(), a[2].toText(), a[3].toText());
         }, 4},
        {u"SetMyValue", VbMethod, [](C& c, Args a) {
             c.SetMyValue(a[0].toText(), a[1].toText(), a[2].toLong(), a[3].toText(), a[4].toBool());
         }, 2, {Long(1), Variant(u""), false}},
        {u"EnumMyKeys", VbMethod, [](C& c, Args a) { c.EnumMyKeys(a[0].toObject(), a[1].toText()); }, 1,
         {Variant(u"")}},
        {u"EnumMyValues", VbMethod,
         [](C& c, Args a) { c.EnumMyValues(a[0].toObject(), a[1].toText(), a[2].toBool()); }, 1,
         {Variant(u""), true}},
        {u"DelMyValue", VbMethod, [](C& c, Args a) { c.DelMyValue(a[0].toText(), a[1].toText()); }, 1,
         {Variant(u"")}},
        {u"SetValue", VbMethod, [](C& c, Args a) {
             return c.SetValue(a[0].toLong(), a[1].toText(), a[2].toText(), a[3].toText(), a[4].toLong(),
                               a[5].toBool());
         }, 4, {Long(1), false}},
        {u"RegError", VbMethod, [](C& c, Args a) { return c.RegError(a[0].toLong()); }, 1},
    });
    return &table;
}

}  // namespace vlkGen
