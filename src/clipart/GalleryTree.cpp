// The gallery's folder trees and the key and path rules of its nodes.
#include "src/clipart/GalleryTree.h"

#include <filesystem>
#include <system_error>

#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/files/Paths.h"
#include "platform/forms/lists/TreeView.h"
#include "src/common/kefConstEnums.h"

namespace vlkClprt {

using namespace platform;
using platform::forms::TreeView;

namespace {

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

Text withSeparator(const Text& folder) {
    if (folder.empty() || isSeparator(folder.back())) return folder;
    // The folder's own kind of separator: a native path's or a Windows one's.
    return folder + (folder.find(u'/') != Text::npos ? u'/' : u'\\');
}

// The folder's own name whichever separators name it: the data library
// joins its stored sub-folders (user files\CLIPART) to a native base with a
// backslash, and the search joins what it finds with the folder's last
// separator.
bool beginsWithFolder(TextView path, TextView folder) {
    if (path.size() < folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (isSeparator(folder[i]) ? !isSeparator(path[i]) : !equalsNoCase(path.substr(i, 1), folder.substr(i, 1)))
            return false;
    return true;
}

Text folderOf(const Text& path) {
    size_t at = path.size();
    while (at > 0 && !isSeparator(path[at - 1])) --at;
    if (at == 0) return {};
    return path.substr(0, at > 1 ? at - 1 : at);
}

}  // namespace

FolderTreeFiller::FolderTreeFiller(TreeView* tree, Text rootFolder, ChangeTextToAdd changeText)
    : tree_(tree), root_(withSeparator(rootFolder)), rootKey_(LCase(rootFolder)), changeText_(std::move(changeText)) {}

void FolderTreeFiller::AddItem(const Text& path) {
    if (!tree_ || path.size() <= root_.size() || !beginsWithFolder(path, root_)) return;
    auto& nodes = tree_->nodes();
    size_t from = root_.size();
    Text parentKey;
    // A search hands in a folder's files one after another: the folder's
    // node found for the first serves the rest.
    const size_t lastSeparator = path.find_last_of(u"/\\");
    if (!lastFolder_.empty() && lastSeparator + 1 == lastFolder_.size() &&
        TextView(path).substr(0, lastFolder_.size()) == lastFolder_ && nodes.find(lastFolderKey_)) {
        parentKey = lastFolderKey_;
        from = lastFolder_.size();
    } else {
        parentKey = rootKey_;
        if (!nodes.find(parentKey)) return;
        // Folders on the way, each keyed by its path in lower case.
        for (size_t sep = from; sep < path.size(); ++sep) {
            if (!isSeparator(path[sep])) continue;
            if (sep > from) {
                Text key = LCase(path.substr(0, sep));
                if (!nodes.find(key)) {
                    Text text = path.substr(from, sep - from);
                    if (changeText_) changeText_(text, key);
                    nodes.Add(Variant(parentKey), Variant(forms::tvwChild), Variant(key), text, Variant(ImageFolder),
                              Variant(ImageFolderOpen));
                }
                parentKey = std::move(key);
            }
            from = sep + 1;
        }
        if (from == lastSeparator + 1 && from > root_.size()) {
            lastFolder_ = path.substr(0, from);
            lastFolderKey_ = parentKey;
        }
    }
    if (from >= path.size() || nodes.find(path)) return;
    Text text = path.substr(from);
    if (changeText_) changeText_(text, path);
    nodes.Add(Variant(parentKey), Variant(forms::tvwChild), Variant(path), text, Variant(ImagePicture),
              Variant(ImagePicture));
}

const com::DispatchTable* FolderTreeFiller::dispatchTable() const noexcept {
    using C = FolderTreeFiller;
    static const com::DispatchTable table(u"ctlFolderTree", {
        com::Member<C>{u"AddItem", com::VbMethod, [](C& c, com::Args a) { c.AddItem(a[0].toText()); }, 1},
    });
    return &table;
}

void StartPath(TreeView& tree, const ObjectRef& files, const Text& folder, const Text& rootText,
               const ChangeTextToAdd& changeText) {
    auto filler = std::make_shared<FolderTreeFiller>(&tree, folder, changeText);
    try {
        auto root = tree.nodes().Add(Variant::missing(), Variant::missing(), Variant(LCase(folder)), rootText,
                                     Variant(ImageFolder), Variant(ImageFolderOpen));
        root->Expanded(true);
    } catch (const Error&) {  // a root of that key already there: the search still fills it
    }
    try {
        // Folder, pattern, sub-folders, receiver, no status, no hidden, no
        // system files, files only, no pumping.
        com::invoke(files, u"FileSearch", com::VbMethod,
                    {Variant(folder), Variant(u"*.*"), Variant(true), Variant(ObjectRef(filler)), Variant(ObjectRef()),
                     Variant(true), Variant(true), Variant(false), Variant(false)});
    } catch (const Error&) {  // what was found before the failure stays
    }
    filler->release();
}

Text GalleryNodeText(const Text& proposed, const Text& trademarksText) {
    if (LCase(proposed) == u"trademarks") return trademarksText;
    return vlk::common::TranslateStr(proposed);
}

Text CutRecent(const Text& key) {
    constexpr TextView prefix = u"recent:";
    if (startsWithNoCase(key, prefix)) return key.substr(prefix.size());
    return key;
}

bool LiesDirectlyIn(const Text& picturePath, const Text& folder) {
    const Text pictureFolder = folderOf(picturePath);
    if (pictureFolder.empty() || folder.empty()) return false;
    const auto a = files::nativePath(pictureFolder);
    const auto b = files::nativePath(folder);
    if (!a || !b) return false;
    std::error_code ea, eb;
    const auto ca = std::filesystem::canonical(*a, ea);
    const auto cb = std::filesystem::canonical(*b, eb);
    return !ea && !eb && ca == cb;
}

}  // namespace vlkClprt
