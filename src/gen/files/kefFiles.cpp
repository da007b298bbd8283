// kefFiles: paths and names, whole files as text or bytes, picture format
// and version, lookup, copy, move and delete, folders, temporary files and
// the recursive search.
#include "vlkGen/kefFiles.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>

#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/files/Listing.h"
#include "platform/files/Paths.h"
#include "platform/system/SystemError.h"
#include "platform/system/Version.h"
#include "platform/win/messages/Message.h"
#include "src/gen/files/DllRegistration.h"
#include "src/gen/files/FilePaths.h"
#include "src/gen/files/FileServices.h"
#include "src/gen/files/UncName.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/MessageBoxes.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/values/Printf.h"
#include "vlkGen/kefRegistry.h"

namespace vlkGen {

namespace files = platform::files;
namespace syserr = platform::system;
using platform::Date;

namespace {

constexpr char16_t kComponent[] = u"kefFiles";

bool isFolder(const files::FindData& d) { return (d.attributes & files::FILE_ATTRIBUTE_DIRECTORY) != 0; }

// A calendar day in UTC as a date without time of day.
Date utcDay(files::FileTime time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    auto days = seconds / 86400;
    if (seconds % 86400 < 0) --days;
    constexpr int64_t UnixEpochDay = 25569;  // 1970-01-01 as a day number
    return Date(static_cast<double>(days + UnixEpochDay));
}

// Reads count bytes from a 0-based offset; fewer at the end of the file.
std::string readRange(files::File& file, int64_t offset, int64_t count) {
    std::string bytes(static_cast<size_t>(std::max<int64_t>(count, 0)), '\0');
    size_t done = 0;
    if (!file.seek(offset) || !file.read(bytes.data(), bytes.size(), done)) detail::raiseLastFileError(kComponent);
    bytes.resize(done);
    return bytes;
}

void writeRange(files::File& file, int64_t offset, std::string_view bytes) {
    size_t done = 0;
    if (!file.seek(offset) || !file.write(bytes.data(), bytes.size(), done) || done != bytes.size())
        detail::raiseLastFileError(kComponent);
}

Long narrowLength(int64_t length) { return static_cast<Long>(std::min<int64_t>(length, INT32_MAX)); }

// The common part of the two readers: the range asked for, or nothing for a
// missing file.
std::optional<std::string> readWholeOrPart(kefFiles& self, const Text& path, Long& start, Long& length) {
    if (!self.kefFiles::FileExist(path)) return std::nullopt;
    files::File file;
    if (!file.openRead(path)) detail::raiseLastFileError(kComponent);
    if (start <= 0) start = 1;
    if (length < 0) length = narrowLength(file.size());
    return readRange(file, int64_t{start} - 1, length);
}

}  // namespace

IkefFiles::~IkefFiles() = default;

Text IkefFiles::StringFile(const Text& pFileName) {
    Long start = 1;
    Long length = -1;
    return StringFile(pFileName, start, length);
}

kefFiles::kefFiles() = default;
kefFiles::~kefFiles() = default;

Text kefFiles::ClassVersion() const { return Text(StdClassVersion); }

Text kefFiles::FileUNCName(const Text& pPath) { return detail::GetUNCPath(pPath); }

bool kefFiles::RegisterCOMServerDLL(const Text& pDLLFile, bool pUnregister) {
    return CallDllRegistration(pDLLFile, pUnregister);
}

Text kefFiles::StringFile(const Text& pFileName, Long& pStart, Long& pLength, bool) {
    auto bytes = readWholeOrPart(*this, pFileName, pStart, pLength);
    return bytes ? platform::fromAnsi(*bytes) : Text();
}


Bytes kefFiles::ByteFile(const Text& pFileName, Long& pStart, Long& pLength) {
    auto bytes = readWholeOrPart(*this, pFileName, pStart, pLength);
    return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes();
}

void kefFiles::StringFile(const Text& pFileName, Long& pStart, Long& pLength, bool iMessageIfNoSuccess,
                          const Text& value) {
    files::File file;
    try {
        kefFiles::Makedir(detail::OnlyPath(pFileName));
    } catch (const platform::Error&) {
    }
    if (pStart < 0) kefFiles::FileKill(pFileName);
    if (!file.openWrite(pFileName) && iMessageIfNoSuccess) {
        if (!RegistryOrNew()->GetMyValueBoolean(u"DisableFileAccessMessage")) {
            messageBoxes().MissingAccessRights(0, pFileName);
            return;
        }
    }
    if (pStart <= 0) pStart = 1;
    TextView text = value;
    if (pLength >= 0) text = text.substr(0, static_cast<size_t>(pLength));
    if (!file.isOpen()) detail::raiseLastFileError(kComponent);
    writeRange(file, int64_t{pStart} - 1, platform::toAnsi(text));
    if (!file.close()) detail::raiseLastFileError(kComponent);
}

void kefFiles::ByteFile(const Text& pFileName, Long& pStart, Long& pLength, const Bytes& value) {
    std::string bytes(value.begin(), value.end());
    if (pLength < 0) {
        kefFiles::FileKill(pFileName);
    } else {
        bytes.resize(static_cast<size_t>(pLength), '\0');
    }
    if (pStart <= 0) pStart = 1;
    files::File file;
    if (!file.openWrite(pFileName)) detail::raiseLastFileError(kComponent);
    writeRange(file, int64_t{pStart} - 1, bytes);
    if (!file.close()) detail::raiseLastFileError(kComponent);
}

kefKnownGraphicFormats kefFiles::GraphicFormat(const Text& pFileName) {
    if (!kefFiles::FileExist(pFileName)) return dontexists;
    files::File file;
    if (!file.openRead(pFileName)) detail::raiseLastFileError(kComponent);
    const std::string head = readRange(file, 0, 2);
    if (head.size() < 2) return Unknown;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    const char a = upper(head[0]);
    const char b = upper(head[1]);
    if (a == 'B' && b == 'M') return bmp;
    if (a == 'G' && b == 'I') return GIF;
    if (head[0] == '\xFF' && head[1] == '\xD8') return JPEG;
    return Unknown;
}

Text kefFiles::OnlyName(const Text& pPathName) { return detail::OnlyName(pPathName); }
Text kefFiles::OnlyPath(const Text& pPathName) { return detail::OnlyPath(pPathName); }
Text kefFiles::PathName(const Text& pPath, const Text& pFileName) { return detail::PathName(pPath, pFileName); }

Text kefFiles::SystemFolderPath(Long, Long pID) { return files::specialFolder(pID); }

Text kefFiles::SystemTempDirectory() {
    const Text appData = files::specialFolder(csidl_APPDATA);
    if (appData.empty()) return detail::withTrailingSeparator(files::tempPath());
    const char16_t sep = detail::joinSeparator(appData);
    return detail::PathName(appData, Text(u"Brindlet") + sep + u"Temp" + sep);
}

Text kefFiles::SystemTempFile(const Text& pPrefix) {
    const Text folder = kefFiles::SystemTempDirectory();
    kefFiles::Makedir(folder);
    Text path = files::tempFileName(folder, pPrefix);
    if (path.empty()) platform::raise(platform::err::InvalidProcedureCall, kComponent);
    return path;
}

Text kefFiles::FileVersion(const Text& pFileName, Long pfviInfo) {
    const auto info = syserr::fileVersionInfo(pFileName);
    return info ? detail::FileVersionLines(*info, pfviInfo) : Text();
}

bool kefFiles::FileExist(const Text& pFilePath) {
    files::FindData first;
    return files::findFirstFile(pFilePath, first) && !isFolder(first);
}

bool kefFiles::FileLookUp(const Text& pFilePath, Long* bkAttributes, Long* bkFileSize, Text* bkFileName,
                          Text* bkShortName, Date* bkCreated, Date* bkAccessed, Date* bkSaved) {
    files::FindData first;
    if (!files::findFirstFile(pFilePath, first)) return false;
    if (bkAttributes) *bkAttributes = first.attributes;
    if (bkFileSize) *bkFileSize = narrowLength(first.size);
    if (bkFileName) *bkFileName = first.name;
    if (bkShortName) *bkShortName = first.name;
    if (bkCreated) *bkCreated = utcDay(first.times.creation);
    if (bkAccessed) *bkAccessed = utcDay(first.times.lastAccess);
    if (bkSaved) *bkSaved = utcDay(first.times.lastWrite);
    return true;
}

Text kefFiles::FileSearch(Text& pDirectory, const Text& pPattern, bool pInclSubFolders, ObjectRef bResultCtl,
                          ObjectRef bStatusLabel, bool pExcludeHidden, bool pExcludeSystem, bool pSearchDirs,
                          bool pDontBlock) {
    return searchIn(pDirectory, pPattern, pInclSubFolders, bResultCtl, bStatusLabel, pExcludeHidden, pExcludeSystem,
                    pSearchDirs, pDontBlock);
}

namespace {

std::vector<platform::files::FindData> listedEntries(const Text& directory) {
    std::vector<platform::files::FindData> out;
    const auto native = platform::files::nativePath(directory);
    if (!native) return out;
    auto listed = platform::files::listNativeFolder(*native);
    out.reserve(listed.size());
    for (auto& entry : listed) {
        platform::files::FindData d;
        d.attributes = entry.attributes;
        d.name = std::move(entry.name);
        out.push_back(std::move(d));
    }
    return out;
}

bool isExistingFolder(const Text& directory) {
    const Long a = platform::files::getFileAttributes(directory);
    return a != platform::files::INVALID_FILE_ATTRIBUTES && (a & platform::files::FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

Text kefFiles::searchIn(Text& directory, const Text& pattern, bool subFolders, const ObjectRef& results,
                        const ObjectRef& status, bool excludeHidden, bool excludeSystem, bool searchDirs,
                        bool dontBlock) {
    namespace com = platform::com;
    directory = detail::withTrailingSeparator(directory);
    auto excluded = [&](const files::FindData& d) {
        return (excludeHidden && (d.attributes & files::FILE_ATTRIBUTE_HIDDEN)) ||
               (excludeSystem && (d.attributes & files::FILE_ATTRIBUTE_SYSTEM));
    };
    std::vector<files::FindData> entries;
    const bool everyName = pattern == u"*.*";
    if (subFolders) {
        // Walking a tree asks only what each entry is, which the folder's
        // own records tell: a look at every file would cost most of the walk.
        // The matches of another pattern are listed below with their details.
        entries = listedEntries(directory);
        if (entries.empty() && !isExistingFolder(directory)) return {};
        if (status) {
            const Text kind = status->typeName();
            if (platform::equalsNoCase(kind, u"TextBox") || platform::equalsNoCase(kind, u"Panel")) {
                com::invoke(status, u"Text", com::VbLet,
                            {Variant(FormatPlaceholders(LanguageText(3529), std::vector<Variant>{Variant(directory)}))});
            } else {
                com::invoke(status, u"Caption", com::VbLet, {Variant(LanguageText(3530) + directory)});
                com::invoke(status, u"Refresh", com::VbMethod);
            }
        }
        for (const auto& entry : entries) {
            // Folder links are not followed, so a link back up the tree
            // cannot make the search run forever.
            if (isFolder(entry) && !entry.name.starts_with(u'.') && !excluded(entry) &&
                !(entry.attributes & files::FILE_ATTRIBUTE_REPARSE_POINT)) {
                Text sub = directory + entry.name + detail::joinSeparator(directory);
                Text found = searchIn(sub, pattern, true, results, status, excludeHidden, excludeSystem, searchDirs,
                                      false);
                if (!results && !found.empty()) return found;
            }
            if (stopSearch_) return {};
        }
    }
    // A pattern that takes every name would list the folder a second time
    // (a status query per entry): the listing made for the sub-folders serves.
    if (!subFolders || !everyName) entries = files::findFiles(directory + pattern);
    for (const auto& entry : entries) {
        if (isFolder(entry) != searchDirs) continue;
        if (dontBlock) {
            platform::win::DoEvents();
            if (stopSearch_) return {};
        }
        if (entry.name.starts_with(u'.') || excluded(entry)) continue;
        if (!results) return directory + entry.name;
        com::invoke(results, u"AddItem", com::VbMethod, {Variant(directory + entry.name)});
    }
    return {};
}

Text kefFiles::FileShortName(const Text& pPath) {
    return files::getFileAttributes(pPath) == files::INVALID_FILE_ATTRIBUTES ? Text() : pPath;
}

Text kefFiles::FileLongName(const Text& pPath) {
    // A native path keeps its root "/"; a Windows path its drive.
    const bool native = pPath.starts_with(u'/');
    const char16_t sep = native ? u'/' : u'\\';
    Text result = native ? Text() : pPath.substr(0, 2);
    size_t pos = native ? 1 : 2;
    while (pos < pPath.size()) {
        while (pos < pPath.size() && detail::isPathSeparator(pPath[pos])) ++pos;
        if (pos >= pPath.size()) break;
        size_t end = pos;
        while (end < pPath.size() && !detail::isPathSeparator(pPath[end])) ++end;
        Text folder = result + sep;
        Text found = searchIn(folder, pPath.substr(pos, end - pos), false, {}, {}, false, false, true, false);
        result += sep;
        if (!found.empty()) result += detail::OnlyName(found);
        pos = end;
    }
    return result;
}

bool kefFiles::FileCopy(const Text& pSourceFile, const Text& pTargetDir, bool pMove, bool pSilent) {
    files::FileOperation operation;
    operation.func = pMove ? files::FO_MOVE : files::FO_COPY;
    operation.from = {pSourceFile};
    operation.to = !pTargetDir.empty() && detail::isPathSeparator(pTargetDir.back())
                       ? detail::PathName(pTargetDir, detail::OnlyName(pSourceFile))
                       : pTargetDir;
    operation.flags = files::FOF_NOCONFIRMATION | files::FOF_FILESONLY | files::FOF_SIMPLEPROGRESS |
                      files::FOF_NOCONFIRMMKDIR | (pSilent ? files::FOF_SILENT : 0);
    return files::shFileOperation(operation) == 0;
}

bool kefFiles::FileKillToRecycled(const Text& pPath, bool pConfirm) {
    files::FileOperation operation;
    operation.func = files::FO_DELETE;
    operation.from = {pPath};
    operation.flags = files::FOF_ALLOWUNDO | files::FOF_FILESONLY | (pConfirm ? 0 : files::FOF_NOCONFIRMATION);
    return files::shFileOperation(operation) == 0;
}

bool kefFiles::FileKill(const Text& pPath, bool pConfirm) {
    if (!kefFiles::FileExist(pPath)) return false;
    files::FileOperation operation;
    operation.func = files::FO_DELETE;
    operation.from = {pPath};
    operation.flags = files::FOF_FILESONLY | (pConfirm ? 0 : files::FOF_NOCONFIRMATION);
    return files::shFileOperation(operation) == 0;
}

bkCodes kefFiles::Makedir(const Text& pdir) {
    if (files::getFileAttributes(pdir) != files::INVALID_FILE_ATTRIBUTES) return bkCodes(0);
    Text path = pdir;
    if (!path.empty() && detail::isPathSeparator(path.back())) path.pop_back();
    // Each level ends before a separator; the last one is the folder itself.
    std::vector<size_t> levels;
    for (size_t i = 1; i < path.size(); ++i)
        if (detail::isPathSeparator(path[i])) levels.push_back(i);
    levels.push_back(path.size());
    size_t first = 0;
    for (size_t k = levels.size(); k-- > 0;) {
        if (files::getFileAttributes(path.substr(0, levels[k])) != files::INVALID_FILE_ATTRIBUTES) {
            first = k + 1;
            break;
        }
    }
    Long failure = 0;
    for (size_t k = first; k < levels.size(); ++k) {
        const Text level = path.substr(0, levels[k]);
        if (files::createDirectory(level)) continue;
        const Long code = platform::lastSystemError();
        if (code == syserr::ERROR_PATH_NOT_FOUND || code == syserr::ERROR_FILE_NOT_FOUND ||
            code == syserr::ERROR_BAD_NETPATH)
            return bkFilePathNameConflict;
        failure = code;
    }
    if (failure != 0) {
        platform::setLastSystemError(failure);
        detail::raiseLastFileError(kComponent);
    }
    return bkCodes(0);
}

}  // namespace vlkGen
