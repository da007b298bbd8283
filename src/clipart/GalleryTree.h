#pragma once
// The gallery's folder trees: a filler that takes the paths a file search
// finds below a root and adds the folder nodes on the way and a picture node
// for each file, and the rules the gallery applies to node keys and paths.
#include <functional>

#include "platform/com/Object.h"
#include "vlkClprt/Api.h"

namespace platform::forms {
class TreeView;
}

namespace vlkClprt {

using platform::Long;
using platform::ObjectRef;
using platform::Text;

// The image numbers of the gallery's nodes.
constexpr Long ImageFolder = 1, ImageFolderOpen = 2, ImagePicture = 3;

// Hands a node's proposed text to the window before the node is added; the
// window may change it (key: the node's key).
using ChangeTextToAdd = std::function<void(Text& item, const Text& key)>;

// The result receiver of a file search below one root: AddItem adds, below
// the node keyed by the root folder in lower case, the folder nodes still
// missing on the way to the file and a picture node (image 3) keyed by the
// file's full path. Folder nodes are keyed by their path in lower case;
// paths outside the root are ignored.
class VLKCLPRT_API FolderTreeFiller : public platform::com::Object {
public:
    FolderTreeFiller(platform::forms::TreeView* tree, Text rootFolder, ChangeTextToAdd changeText);

    void AddItem(const Text& path);
    // The tree goes away from the filler once the root is done.
    void release() { tree_ = nullptr; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return u"ctlFolderTree"; }

private:
    platform::forms::TreeView* tree_;
    Text root_, rootKey_;
    Text lastFolder_, lastFolderKey_;  // the last picture's folder, separator included, and its node
    ChangeTextToAdd changeText_;
};

// Adds the root (key: the folder in lower case, expanded) at the end of the
// top level, then fills it through the files service's FileSearch (files
// only, sub-folders included, hidden and system files left out). A root
// already present or a failing search leaves what was added.
VLKCLPRT_API void StartPath(platform::forms::TreeView& tree, const ObjectRef& files, const Text& folder,
                            const Text& rootText, const ChangeTextToAdd& changeText);

// The text a folder or picture node shows: "trademarks" (any case) becomes
// the brand-logo text, anything else goes through the shared translation.
VLKCLPRT_API Text GalleryNodeText(const Text& proposed, const Text& trademarksText);

// A recent entry's key without its "recent:" prefix (compared without case);
// any other key is the path itself.
VLKCLPRT_API Text CutRecent(const Text& key);

// True when the picture lies directly in the folder: the two folders are the
// same once links are resolved, compared exactly (a folder that differs only
// in case is another folder here).
VLKCLPRT_API bool LiesDirectlyIn(const Text& picturePath, const Text& folder);

}  // namespace vlkClprt
