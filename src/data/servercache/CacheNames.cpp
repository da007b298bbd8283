#include "src/data/servercache/CacheNames.h"

#include <algorithm>
#include <vector>

#include "platform/files/Files.h"

namespace vlkData::detail {

namespace {

constexpr size_t kMaxShortLength = 200;
constexpr size_t kMaxNameBytes = 255;

Text prefixOf(Long type) {
    switch (type) {
        case 0: return u"FILE-";
        case 1: return u"FOLD-";
        case 256: return u"PREV-";
        default: return {};
    }
}

// "[" goes first, so the brackets the later replacements bring stay as
// they are and two different paths never share a name.
Text escaped(const Text& path) {
    Text out;
    out.reserve(path.size() + 8);
    for (char16_t c : path) {
        switch (c) {
            case u'[': out += u"[+]"; break;
            case u'\\': out += u"[-]"; break;
            case u'*': out += u"[star]"; break;
            case u'?': out += u"[quest]"; break;
            case u':': out += u"[colon]"; break;
            case u'/': out += u"[slash]"; break;
            default: out += c;
        }
    }
    return out;
}

Text joined(const Text& folder, const Text& name) {
    if (folder.empty()) return name;
    const char16_t last = folder.back();
    if (last == u'/' || last == u'\\') return folder + name;
    const char16_t sep = folder.find(u'\\') != Text::npos && folder.find(u'/') == Text::npos ? u'\\' : u'/';
    return folder + sep + name;
}

struct Entry {
    platform::files::FileTime written;
    int64_t size;
    Text path;
};

void collect(const Text& folder, std::vector<Entry>& entries) {
    namespace pf = platform::files;
    for (const auto& found : pf::findFiles(joined(folder, u"*"))) {
        if (found.name == u"." || found.name == u"..") continue;
        const Text path = joined(folder, found.name);
        if (found.attributes & pf::FILE_ATTRIBUTE_DIRECTORY) {
            if (!(found.attributes & pf::FILE_ATTRIBUTE_REPARSE_POINT)) collect(path, entries);
            continue;
        }
        entries.push_back({found.times.lastWrite, found.size, path});
    }
}

}  // namespace

Text cacheFileName(const Text& folder, const Text& path, Long type,
                   const std::function<Text(const Text&)>& hashOf) {
    const Text prefix = prefixOf(type);
    const Text suffix = type == 1 ? Text(u".CachedFolderList") : Text();
    if (folder.size() + prefix.size() + path.size() <= kMaxShortLength) {
        const Text name = prefix + escaped(path) + suffix;
        if (!name.empty() && name != u"." && name != u".." && platform::toUtf8(name).size() <= kMaxNameBytes)
            return name;
    }
    return prefix + hashOf(path) + suffix;
}

long shrinkFolder(const Text& folder, int64_t limit) {
    std::vector<Entry> entries;
    collect(folder, entries);
    int64_t total = 0;
    for (const auto& e : entries) total += e.size;
    if (total <= limit) return 0;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.written < b.written; });
    long deleted = 0;
    for (const auto& e : entries) {
        if (total <= limit) break;
        if (!platform::files::deleteFile(e.path)) continue;
        total -= e.size;
        ++deleted;
    }
    return deleted;
}

}  // namespace vlkData::detail
