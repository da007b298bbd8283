// Typed helpers and the export, built on the classic calls only.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/settings/Registry.h"
#include "platform/settings/Store.h"

namespace platform::settings {

namespace {

// Opens root\path and closes it again when done.
class OpenKey {
public:
    OpenKey(HKEY root, TextView path, REGSAM sam, bool create) {
        code_ = create ? RegCreateKeyEx(root, path, sam, &h_) : RegOpenKeyEx(root, path, 0, sam, &h_);
        if (code_) h_ = 0;
    }
    ~OpenKey() {
        if (h_) RegCloseKey(h_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    Long code() const { return code_; }
    HKEY get() const { return h_; }

private:
    HKEY h_ = 0;
    Long code_ = 0;
};

Long queryWhole(HKEY key, TextView name, DWORD& type, Bytes& data) {
    // The value may grow between the size query and the read; ask again then.
    for (;;) {
        DWORD size = 0;
        if (Long rc = RegQueryValueEx(key, name, &type, nullptr, &size)) return rc;
        data.resize(size);
        Long rc = RegQueryValueEx(key, name, &type, data.data(), &size);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc == ERROR_SUCCESS) data.resize(size);
        return rc;
    }
}

// Calls visit with each subkey's name in turn; an error of the enumeration or
// of visit ends the walk and is the answer.
template <class F>
Long forEachSubKey(HKEY key, F&& visit) {
    for (DWORD i = 0;; ++i) {
        Text name;
        DWORD size = MAX_KEY_NAME + 1;
        Long rc = RegEnumKeyEx(key, i, &name, &size);
        if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (rc) return rc;
        if (Long sub = visit(std::move(name))) return sub;
    }
}

Text joinPath(TextView a, TextView b) {
    Text out(a);
    if (!out.empty() && !b.empty()) out += u'\\';
    out += b;
    return out;
}

}  // namespace

Long readValue(HKEY root, TextView path, TextView name, DWORD& type, Bytes& data) {
    if (isValidRoot(root)) return detail::readWhole(root, path, name, type, data);
    OpenKey key(root, path, KEY_READ, false);
    if (key.code()) return key.code();
    return queryWhole(key.get(), name, type, data);
}

Long readText(HKEY root, TextView path, TextView name, Text& value) {
    DWORD type = 0;
    Bytes data;
    if (Long rc = readValue(root, path, name, type, data)) return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    value = fromAnsi(bytes.substr(0, bytes.find('\0')));
    return ERROR_SUCCESS;
}

Long writeText(HKEY root, TextView path, TextView name, TextView value, DWORD type) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
    OpenKey key(root, path, KEY_WRITE, true);
    if (key.code()) return key.code();
    std::string bytes = toAnsi(value);
    return RegSetValueEx(key.get(), name, type, reinterpret_cast<const Byte*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
}

Long readDword(HKEY root, TextView path, TextView name, DWORD& value) {
    DWORD type = 0;
    Bytes data;
    if (Long rc = readValue(root, path, name, type, data)) return rc;
    if (type != REG_DWORD || data.size() != 4) return ERROR_INVALID_DATA;
    value = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
    return ERROR_SUCCESS;
}

Long writeDword(HKEY root, TextView path, TextView name, DWORD value) {
    OpenKey key(root, path, KEY_WRITE, true);
    if (key.code()) return key.code();
    const Byte bytes[4] = {Byte(value), Byte(value >> 8), Byte(value >> 16), Byte(value >> 24)};
    return RegSetValueEx(key.get(), name, REG_DWORD, bytes, 4);
}

Long deleteValue(HKEY root, TextView path, TextView name) {
    OpenKey key(root, path, KEY_WRITE, false);
    if (key.code()) return key.code();
    return RegDeleteValue(key.get(), name);
}

Long deleteKeyTree(HKEY root, TextView path) {
    std::vector<Text> children;
    {
        OpenKey key(root, path, KEY_READ, false);
        if (key.code()) return key.code();
        Long rc = forEachSubKey(key.get(), [&](Text name) {
            children.push_back(std::move(name));
            return ERROR_SUCCESS;
        });
        if (rc) return rc;
    }
    for (const Text& child : children) {
        if (Long rc = deleteKeyTree(root, joinPath(path, child))) return rc;
    }
    return RegDeleteKey(root, path);
}

namespace {

// Quotes a name or text the way the export form escapes them.
std::string quoted(std::string_view ansi) {
    std::string out = "\"";
    for (char c : ansi) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// hex:... with the export form's line continuation after column 76.
std::string hexLines(std::string line, std::string_view data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        Byte b = static_cast<Byte>(data[i]);
        line += kDigits[b >> 4];
        line += kDigits[b & 15];
        if (i + 1 < data.size()) {
            line += ',';
            if (line.size() > 76) {
                out += line + "\\\r\n";
                line = "  ";
            }
        }
    }
    return out + line + "\r\n";
}

std::string valueLine(std::string_view name, DWORD type, std::string_view data) {
    std::string head = name.empty() ? std::string("@") : quoted(name);
    head += '=';
    if (type == REG_SZ) return head + quoted(data.substr(0, data.find('\0'))) + "\r\n";
    if (type == REG_DWORD && data.size() == 4) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<Byte>(data[static_cast<size_t>(i)]);
        char buf[8];
        std::string digits(buf, std::to_chars(buf, buf + sizeof buf, v, 16).ptr);
        return head + "dword:" + std::string(8 - digits.size(), '0') + digits + "\r\n";
    }
    if (type == REG_BINARY) return hexLines(head + "hex:", data);
    return hexLines(head + "hex(" + std::to_string(type) + "):", data);
}

Long exportTree(HKEY root, const Text& path, std::string& out, const ExportValueFilter& leaveOut) {
    OpenKey key(root, path, KEY_READ, false);
    if (key.code()) return key.code();
    out += "[" + toAnsi(joinPath(rootName(root), path)) + "]\r\n";
    for (DWORD i = 0;; ++i) {
        Text name;
        DWORD nameSize = 0;
        DWORD type = 0;
        DWORD dataSize = 0;
        Long rc = RegEnumValue(key.get(), i, &name, &nameSize, &type, nullptr, &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) return rc;
        Bytes data(dataSize);
        rc = RegEnumValue(key.get(), i, &name, &nameSize, &type, data.data(), &dataSize);
        if (rc) return rc;
        if (leaveOut && leaveOut(root, path, name)) continue;
        out += valueLine(toAnsi(name), type,
                         std::string_view(reinterpret_cast<const char*>(data.data()), dataSize));
    }
    out += "\r\n";
    return forEachSubKey(key.get(),
                         [&](const Text& name) { return exportTree(root, joinPath(path, name), out, leaveOut); });
}

// The caller's path, without the separators the store ignores.
Text cleanPath(TextView path) {
    Text clean;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == TextView::npos) end = path.size();
        if (end > start) clean = joinPath(clean, path.substr(start, end - start));
        start = end + 1;
    }
    return clean;
}

Long writeExport(const std::string& out, const std::string& fileName) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    return file ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

}  // namespace

Long exportKey(HKEY root, TextView path, const std::string& fileName) {
    if (!isValidRoot(root)) return ERROR_INVALID_HANDLE;
    std::string out = "REGEDIT4\r\n\r\n";
    if (Long rc = exportTree(root, cleanPath(path), out, {})) return rc;
    return writeExport(out, fileName);
}

Long exportKeys(const std::vector<std::pair<HKEY, Text>>& keys, const std::string& fileName,
                const ExportValueFilter& leaveOut) {
    std::string out = "REGEDIT4\r\n\r\n";
    Long firstFailure = ERROR_SUCCESS;
    bool exported = false;
    for (const auto& [root, path] : keys) {
        // A key's part is added only once it is complete.
        std::string part;
        Long rc = isValidRoot(root) ? exportTree(root, cleanPath(path), part, leaveOut) : ERROR_INVALID_HANDLE;
        if (rc == ERROR_SUCCESS) {
            out += part;
            exported = true;
        } else if (firstFailure == ERROR_SUCCESS) {
            firstFailure = rc;
        }
    }
    if (!exported && firstFailure != ERROR_SUCCESS) return firstFailure;
    return writeExport(out, fileName);
}

}  // namespace platform::settings
