// A second process on the settings store of VLK_SETTINGS_ROOT.
//   set <path> <name> <text>          writes a REG_SZ value under the current user
//   expect <path> <name> <text>       exits 0 when the value reads so, 1 otherwise
//   hang <path> <name> <size> <char>  writes a binary block, signals "x" on stdout
//                                     inside the transaction and waits there for ever
//   loop <path> <name> <size>         writes blocks of 'a' and 'b' in turn for ever,
//                                     signalling "x" after the first one
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/settings/Registry.h"
#include "platform/settings/TestHooks.h"

using namespace platform;
using namespace platform::settings;

namespace {

void signalParent() {
    ssize_t n = ::write(1, "x", 1);
    (void)n;
}

void hangInTransaction() {
    signalParent();
    for (;;) ::pause();
}

Long writeBlock(const char* path, const char* name, size_t size, char fill) {
    HKEY key = 0;
    if (Long rc = RegCreateKeyEx(HKEY_CURRENT_USER, fromUtf8(path), KEY_WRITE, &key)) return rc;
    std::vector<Byte> block(size, static_cast<Byte>(fill));
    Long rc = RegSetValueEx(key, fromUtf8(name), REG_BINARY, block.data(), static_cast<DWORD>(size));
    RegCloseKey(key);
    return rc;
}

size_t sizeOf(const char* text) {
    size_t size = 0;
    std::from_chars(text, text + std::strlen(text), size);
    return size;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::string mode = argv[1];
    if (mode == "set" && argc == 5)
        return writeText(HKEY_CURRENT_USER, fromUtf8(argv[2]), fromUtf8(argv[3]), fromUtf8(argv[4])) == 0 ? 0
                                                                                                          : 1;
    if (mode == "expect" && argc == 5) {
        Text value;
        if (readText(HKEY_CURRENT_USER, fromUtf8(argv[2]), fromUtf8(argv[3]), value)) return 1;
        return value == fromUtf8(argv[4]) ? 0 : 1;
    }
    if (mode == "hang" && argc == 6) {
        testhooks::setWriteHook(hangInTransaction);
        return writeBlock(argv[2], argv[3], sizeOf(argv[4]), argv[5][0]) == 0 ? 0 : 1;
    }
    if (mode == "loop" && argc == 5) {
        size_t size = sizeOf(argv[4]);
        for (unsigned long i = 0;; ++i) {
            if (writeBlock(argv[2], argv[3], size, i % 2 ? 'b' : 'a')) return 1;
            if (i == 0) signalParent();
        }
    }
    return 2;
}
