#include "src/data/tools/vlkFileEnumerator.h"

#include "platform/files/Files.h"
#include "platform/win/Message.h"
#include "src/common/Operation.h"

namespace vlkData {

using vlk::common::Operation;
namespace files = platform::files;

namespace {

bool excluded(const files::FindData& entry, bool hidden, bool system) {
    return (hidden && (entry.attributes & files::FILE_ATTRIBUTE_HIDDEN)) ||
           (system && (entry.attributes & files::FILE_ATTRIBUTE_SYSTEM));
}

}  // namespace

Text vlkFileEnumerator::StartSearch(TextView iPathPattern, Long iID, bool iDontBlock) {
    const size_t cut = iPathPattern.find_last_of(u"\\/");
    const TextView folder = cut == TextView::npos ? TextView() : iPathPattern.substr(0, cut);
    const TextView pattern = cut == TextView::npos ? iPathPattern : iPathPattern.substr(cut + 1);
    const bool wildcards = pattern.find_first_of(u"*?") != TextView::npos;
    return start(u"StartSearch", folder, pattern,
                 {iID, true, !wildcards, false, false, false, iDontBlock, false, false});
}

Text vlkFileEnumerator::StartSearchEx(TextView iDirectory, TextView iPattern, Long iID, bool iInclSubFolders,
                                      bool iOnlyFirstNoEvents, bool iExcludeHidden, bool iExcludeSystem,
                                      bool iSearchDirs, bool iDontBlock, bool iFolderEvents) {
    return start(u"StartSearchEx", iDirectory, iPattern,
                 {iID, iInclSubFolders, iOnlyFirstNoEvents, iExcludeHidden, iExcludeSystem, iSearchDirs, iDontBlock,
                  iFolderEvents, false});
}

Text vlkFileEnumerator::StartSearchExOutToIn(TextView iDirectory, TextView iPattern, Long iID, bool iInclSubFolders,
                                             bool iOnlyFirstNoEvents, bool iExcludeHidden, bool iExcludeSystem,
                                             bool iSearchDirs, bool iDontBlock, bool iFolderEvents) {
    return start(u"StartSearchExOutToIn", iDirectory, iPattern,
                 {iID, iInclSubFolders, iOnlyFirstNoEvents, iExcludeHidden, iExcludeSystem, iSearchDirs, iDontBlock,
                  iFolderEvents, true});
}

Text vlkFileEnumerator::start(TextView procedure, TextView directory, TextView pattern, const Options& options) {
    Text found;
    Operation op{ClassName, procedure, [this] { events_.raise(&__vlkFileEnumerator::PleaseTerminate); }};
    op.step([&] {
        stop_ = false;
        // An empty folder is the root of the current drive.
        Text folder = directory.empty() ? Text(u"\\") : Text(directory);
        found = searchFolder(folder, pattern, options);
    });
    return found;
}

Text vlkFileEnumerator::searchFolder(const Text& folder, TextView pattern, const Options& options) {
    if (options.outToIn) {
        Text found = searchFiles(folder, pattern, options);
        if (!found.empty() || stop_) return found;
        return searchSubFolders(folder, pattern, options);
    }
    Text found = searchSubFolders(folder, pattern, options);
    if (!found.empty() || stop_) return found;
    return searchFiles(folder, pattern, options);
}

Text vlkFileEnumerator::searchSubFolders(const Text& folder, TextView pattern, const Options& options) {
    if (!options.subFolders) return {};
    for (const files::FindData& entry : files::findFiles(paths_.FilePathName(folder, u"*.*"))) {
        const bool isFolder = entry.attributes & files::FILE_ATTRIBUTE_DIRECTORY;
        const bool isLink = entry.attributes & files::FILE_ATTRIBUTE_REPARSE_POINT;
        if (isFolder && !isLink && !entry.name.starts_with(u".") &&
            !excluded(entry, options.excludeHidden, options.excludeSystem)) {
            const Text path = paths_.FilePathName(folder, entry.name);
            if (options.folderEvents && options.outToIn) events_.raise(&__vlkFileEnumerator::FolderFound, path, options.id, stop_);
            Text found;
            if (!stop_) found = searchFolder(path, pattern, options);
            if (options.folderEvents && !options.outToIn && !stop_)
                events_.raise(&__vlkFileEnumerator::FolderFound, path, options.id, stop_);
            if (options.onlyFirst && !found.empty()) return found;
        }
        if (stop_) return {};
    }
    return {};
}

Text vlkFileEnumerator::searchFiles(const Text& folder, TextView pattern, const Options& options) {
    for (const files::FindData& entry : files::findFiles(paths_.FilePathName(folder, pattern))) {
        const bool isFolder = entry.attributes & files::FILE_ATTRIBUTE_DIRECTORY;
        if (isFolder != options.searchDirs) continue;
        if (options.dontBlock) {
            platform::win::DoEvents();
            if (stop_) return {};
        }
        if (entry.name.starts_with(u".") || excluded(entry, options.excludeHidden, options.excludeSystem)) continue;
        const Text path = paths_.FilePathName(folder, entry.name);
        if (options.onlyFirst) return path;
        events_.raise(&__vlkFileEnumerator::PathFound, path, options.id, stop_);
        if (stop_) return {};
    }
    return {};
}

}  // namespace vlkData
