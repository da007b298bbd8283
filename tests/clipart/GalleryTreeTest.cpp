// The gallery's folder trees filled by the real file search on a temporary
// tree, the texts its nodes show, and the key and folder rules of recent
// entries and deletes.
#include "src/clipart/GalleryTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/text/Strings.h"
#include "platform/forms/Forms.h"
#include "platform/forms/lists/TreeView.h"
#include "platform/win/Testing.h"
#include "tests/support/TempFolder.h"
#include "vlkGen/kefFiles.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

struct GalleryTreeForm : forms::Form {
    forms::TreeView* tree;
    GalleryTreeForm() : Form(u"frmGalleryTree") { tree = &add<forms::TreeView>(u"tvwLable"); }
};

void touchFile(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

class GalleryTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::testing::ResetWindowSystem();
        root_ = makeTempFolder("vlkgallerytree");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        removeTempFolder(root_);
        win::testing::ResetWindowSystem();
    }
    Text folder(const fs::path& p) const { return fromUtf8(p.string()); }
    // The tree below the node as "key|text|image" lines, depth first.
    std::vector<Text> dump(const std::shared_ptr<forms::Node>& node, const Text& base) {
        std::vector<Text> out;
        for (auto n = node->Child(); n; n = n->Next()) {
            Text key = n->Key();
            if (key.starts_with(base)) key = u"~" + key.substr(base.size());
            out.push_back(key + u"|" + n->Text_() + u"|" + Variant(n->Image()).toText());
            for (const Text& below : dump(n, base)) out.push_back(u"  " + below);
        }
        return out;
    }
    fs::path root_;
    std::shared_ptr<GalleryTreeForm> form_ = std::make_shared<GalleryTreeForm>();
    ObjectRef files_ = std::make_shared<vlkGen::kefFiles>();
};

}  // namespace

TEST_F(GalleryTreeTest, TheSearchAddsFolderNodesOnTheWayAndPictureNodesKeyedByPath) {
    const fs::path art = root_ / "Art";
    touchFile(art / "Logo.png");
    touchFile(art / "trademarks" / "Brand.wmf");
    touchFile(art / "templates" / "deep" / "t.bmp");
    touchFile(art / ".hidden.png");
    fs::create_directories(art / "empty");
    std::vector<Text> proposed;
    auto change = [&](Text& item, const Text&) {
        proposed.push_back(item);
        item = vlkClprt::GalleryNodeText(item, u"Markenlogos");
    };
    forms::TreeView& tree = *form_->tree;
    vlkClprt::StartPath(tree, files_, folder(art), u"ClipArts", change);

    const Text rootKey = LCase(folder(art));
    auto root = tree.nodes().Item(Variant(rootKey));
    EXPECT_EQ(root->Text_(), u"ClipArts");
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(root->Image(), vlkClprt::ImageFolder);
    EXPECT_EQ(root->ExpandedImage(), vlkClprt::ImageFolderOpen);
    std::vector<Text> lines = dump(root, rootKey);
    // Picture keys keep the path's case; hidden files and empty folders add nothing.
    for (Text& l : lines) {
        if (l.find(u"|3") != Text::npos) {
            const size_t bar = l.find(u'|');
            const Text key = l.substr(l.find_first_not_of(u' '), bar - l.find_first_not_of(u' '));
            EXPECT_TRUE(key.starts_with(folder(art))) << toUtf8(l);
        }
    }
    std::sort(lines.begin(), lines.end());
    std::vector<Text> expected = {
        u"    " + folder(art / "templates" / "deep" / "t.bmp") + u"|t.bmp|3",
        u"  " + folder(art / "trademarks" / "Brand.wmf") + u"|Brand.wmf|3",
        u"  ~/templates/deep|deep|1",
        u"~/templates|Vorlagen|1",
        u"~/trademarks|Markenlogos|1",
        folder(art / "Logo.png") + u"|Logo.png|3",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    // The deep folder sits below "templates".
    auto templ = tree.nodes().Item(Variant(rootKey + u"/templates"));
    ASSERT_EQ(templ->Children(), 1);
    EXPECT_EQ(templ->Child()->Text_(), u"deep");
    EXPECT_EQ(templ->Child()->Child()->Key(), folder(art / "templates" / "deep" / "t.bmp"));
    EXPECT_EQ(tree.nodes().Count(), 7);
    EXPECT_NE(std::find(proposed.begin(), proposed.end(), u"trademarks"), proposed.end());

    // A second root of the same key fills the first and adds no duplicate.
    vlkClprt::StartPath(tree, files_, folder(art), u"again", change);
    EXPECT_EQ(tree.nodes().Count(), 7);
    // A missing folder still makes its root.
    vlkClprt::StartPath(tree, files_, folder(root_ / "missing"), u"Eigene ClipArts", change);
    EXPECT_EQ(tree.nodes().Count(), 8);
    EXPECT_EQ(tree.nodes().Item(Variant(LCase(folder(root_ / "missing"))))->Children(), 0);
}

TEST_F(GalleryTreeTest, NodeTextsAndRecentKeys) {
    struct Case {
        Text in, out;
    } texts[] = {
        {u"trademarks", u"Logos"}, {u"TradeMarks", u"Logos"}, {u"templates", u"Vorlagen"},
        {u"user files", u"Eigene Dateien"}, {u"cats.png", u"cats.png"},
    };
    for (const auto& c : texts) EXPECT_EQ(vlkClprt::GalleryNodeText(c.in, u"Logos"), c.out) << toUtf8(c.in);
    struct Key {
        Text key, path;
    } keys[] = {
        {u"recent:/a/b.png", u"/a/b.png"}, {u"RECENT:C:\\x.png", u"C:\\x.png"}, {u"/a/recent:b", u"/a/recent:b"},
        {u"recent", u"recent"}, {u"", u""},
    };
    for (const auto& k : keys) EXPECT_EQ(vlkClprt::CutRecent(k.key), k.path) << toUtf8(k.key);
}

TEST_F(GalleryTreeTest, OnlyPicturesDirectlyInTheSameFolderLieInIt) {
    const fs::path own = root_ / "Own";
    touchFile(own / "a.png");
    touchFile(own / "sub" / "b.png");
    touchFile(root_ / "own" / "c.png");  // differs only in case: another folder
    fs::create_symlink(own, root_ / "link");
    EXPECT_TRUE(vlkClprt::LiesDirectlyIn(folder(own / "a.png"), folder(own)));
    EXPECT_TRUE(vlkClprt::LiesDirectlyIn(folder(own / "a.png"), folder(own) + u"/"));
    EXPECT_TRUE(vlkClprt::LiesDirectlyIn(folder(root_ / "link" / "a.png"), folder(own)));
    EXPECT_FALSE(vlkClprt::LiesDirectlyIn(folder(own / "sub" / "b.png"), folder(own)));
    EXPECT_FALSE(vlkClprt::LiesDirectlyIn(folder(root_ / "own" / "c.png"), folder(own)));
    EXPECT_FALSE(vlkClprt::LiesDirectlyIn(folder(own / "a.png"), folder(root_ / "gone")));
    EXPECT_FALSE(vlkClprt::LiesDirectlyIn(u"a.png", folder(own)));
}

TEST_F(GalleryTreeTest, TheFillerFindsEachFolderNodeAgainWhateverOrderPathsArriveIn) {
    forms::TreeView& tree = *form_->tree;
    tree.nodes().Add(Variant::missing(), Variant::missing(), Variant(u"/art"), u"root");
    auto filler = std::make_shared<vlkClprt::FolderTreeFiller>(&tree, u"/Art", nullptr);
    // Back to an earlier folder, the same folder in another case, and a
    // file after its folder's node went away.
    for (const char16_t* path : {u"/Art/a/x.png", u"/Art/b/y.png", u"/Art/a/z.png", u"/Art/A/w.png", u"/Art/a/v.png"})
        filler->AddItem(path);
    EXPECT_EQ(tree.nodes().Item(Variant(u"/art/a"))->Children(), 4);
    EXPECT_EQ(tree.nodes().Item(Variant(u"/art/b"))->Children(), 1);
    tree.nodes().Remove(Variant(u"/art/a"));
    filler->AddItem(u"/Art/a/u.png");
    EXPECT_EQ(tree.nodes().Item(Variant(u"/art/a"))->Children(), 1);
    EXPECT_EQ(tree.nodes().Item(Variant(u"/Art/a/u.png"))->Parent()->Key(), u"/art/a");
    EXPECT_EQ(tree.nodes().Count(), 5);
}

// The user's folder as the data library names it: a native base and its
// stored sub-folders joined with backslashes, which the search keeps in what
// it finds.
TEST_F(GalleryTreeTest, AFolderNamedWithBothSeparatorsShowsItsPictures) {
    touchFile(root_ / "user files" / "CLIPART" / "mine.png");
    touchFile(root_ / "user files" / "CLIPART" / "Sammlung" / "deep.png");
    const Text own = folder(root_) + u"/user files\\CLIPART";
    forms::TreeView& tree = *form_->tree;
    vlkClprt::StartPath(tree, files_, own, u"Eigene ClipArts", nullptr);
    auto root = tree.nodes().Item(Variant(LCase(own)));
    EXPECT_EQ(dump(root, LCase(own)),
              (std::vector<Text>{u"~\\sammlung|Sammlung|1", u"  " + own + u"\\Sammlung\\deep.png|deep.png|3",
                                 own + u"\\mine.png|mine.png|3"}));
    EXPECT_TRUE(vlkClprt::LiesDirectlyIn(own + u"\\mine.png", own));
}
