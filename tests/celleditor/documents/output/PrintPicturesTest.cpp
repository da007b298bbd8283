// The pictures of picture cells whose source is "event", as the printer
// object asks for them while it draws: product pictures by EAN through the
// cache, pictograms from the temporary folder or the server, web pictures
// under their digest's name; and the pictogram id of an address.
#include <filesystem>
#include <fstream>

#include "platform/com/Dispatch.h"
#include "platform/settings/Registry.h"
#include "tests/celleditor/documents/PagePrintTest.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"

namespace celledtest {
namespace {

namespace fs = std::filesystem;
using vlk::fakeserver::Answer;

const Text EditorKey = Text(LibraryKey) + u"\\vlkCellEd";

class PrintPicturesTest : public PagePrintTest {
protected:
    bool onDocument() const override { return true; }

    // The picture box the printer object gets for the identifier.
    ObjectRef pictureFor(const Text& identifier) {
        Text id = identifier;
        ObjectRef box;
        printer()->events().raise(&vlkGen::__kefPrinter::GetPictureBox, id, box);
        return box;
    }
    static bool holdsPicture(const ObjectRef& box) {
        return box && platform::com::invoke(box, u"Picture", platform::com::VbGet).toObject() != nullptr;
    }
    static fs::path tempFolder() { return fs::path(platform::toUtf8(vlkGen::kefFiles().SystemTempDirectory())); }
    // The files the temporary folder holds, by name.
    static std::vector<std::string> tempFiles() {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& e : fs::directory_iterator(tempFolder(), ignored)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void setCacheCount(const Text& count) {
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER, EditorKey, u"PicCacheCount",
                                                count),
                  0);
    }
    // The stored bound as a number; -1 when missing.
    static Long cacheCount() {
        platform::settings::DWORD type = 0;
        platform::Bytes data;
        if (platform::settings::readValue(platform::settings::HKEY_CURRENT_USER, EditorKey, u"PicCacheCount", type,
                                          data) != 0) {
            return -1;
        }
        if (type == platform::settings::REG_DWORD && data.size() == 4) {
            return Long(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
        }
        Text text;
        platform::settings::readText(platform::settings::HKEY_CURRENT_USER, EditorKey, u"PicCacheCount", text);
        return text == u"10" ? 10 : -2;
    }
};

TEST_F(PrintPicturesTest, ProductPicturesComeFromTheServerOnceWhileCached) {
    query_->addPicture("fast", "4012345678901", TinyPng);
    EXPECT_TRUE(holdsPicture(pictureFor(u"4012345678901")));
    EXPECT_TRUE(holdsPicture(pictureFor(u"4012345678901")));
    EXPECT_EQ(asked("picture fast ean4012345678901 ToFile"), 1u) << "the second print is served by the cache";
    EXPECT_EQ(cacheCount(), 10) << "the default bound is written on first use";
    EXPECT_TRUE(tempFiles().empty()) << "both temporary files are deleted after loading";
    // The screen and the print of a label ask one after the other: the box
    // loaded last comes again, decoded once.
    const ObjectRef last = pictureFor(u"4012345678901");
    EXPECT_EQ(pictureFor(u"4012345678901"), last);

    // A picture the server does not have: an empty box, nothing cached.
    EXPECT_FALSE(holdsPicture(pictureFor(u"4000000000001")));
    EXPECT_FALSE(holdsPicture(pictureFor(u"4000000000001")));
    EXPECT_EQ(asked("picture fast ean4000000000001 ToFile"), 2u);
    // An identifier of the wrong form asks nothing.
    EXPECT_FALSE(holdsPicture(pictureFor(u"../../etc/passwd")));
    EXPECT_EQ(askedStartingWith("picture"), 3u);
    EXPECT_TRUE(win::ShownDialogs().empty()) << errorBoxes().front();
}

TEST_F(PrintPicturesTest, TheCacheDropsTheOldestBeyondItsBound) {
    setCacheCount(u"2");
    for (const char* ean : {"4000000000011", "4000000000022", "4000000000033"}) query_->addPicture("fast", ean, TinyPng);
    for (const char16_t* ean : {u"4000000000011", u"4000000000022", u"4000000000033"}) pictureFor(ean);
    pictureFor(u"4000000000033");
    pictureFor(u"4000000000022");
    EXPECT_EQ(asked("picture fast ean4000000000022 ToFile"), 1u);
    EXPECT_EQ(asked("picture fast ean4000000000033 ToFile"), 1u);
    EXPECT_TRUE(holdsPicture(pictureFor(u"4000000000011")));
    EXPECT_EQ(asked("picture fast ean4000000000011 ToFile"), 2u) << "the oldest was pushed out";
}

TEST_F(PrintPicturesTest, PictogramsComeFromTheTemporaryFolderFirst) {
    setSetting(u"PictogramHost", u"bilder.example.net");
    const Text address = u"https://Bilder.Example.net/Pictograms/PIC_4711.png";
    fs::create_directories(tempFolder());
    std::ofstream(tempFolder() / "vlkpictog4711", std::ios::binary) << TinyPng;
    EXPECT_TRUE(holdsPicture(pictureFor(address)));
    EXPECT_TRUE(rpc_->requests().empty()) << "a pictogram file already there asks nothing";
    EXPECT_TRUE(server_->requests().size() == 0) << "nor the web";

    // A missing one is fetched by the data service into its file, which stays.
    query_->addPictogram("815", TinyPng);
    EXPECT_TRUE(holdsPicture(pictureFor(u"http://bilder.example.net/pictograms/PIC_815.png")));
    EXPECT_EQ(asked("pictogram 815 ToFile"), 1u);
    EXPECT_EQ(tempFiles(), (std::vector<std::string>{"vlkpictog4711", "vlkpictog815"}));
}

TEST_F(PrintPicturesTest, AWebPictureIsFetchedOnceUnderItsDigestsName) {
    server_->script("GET", "/bilder/apfel.png", {Answer{.body = TinyPng}});
    const Text address = platform::fromUtf8("http://" + server_->boundAddress() + "/bilder/apfel.png");
    Text name = vlkGen::kefCrypt().CreateHashCode(address, vlkGen::CALG_MD5, true);
    name = platform::Replace(name, u"/", u"_");
    ASSERT_EQ(name.size(), 22u) << "16 bytes in Base64 without padding";

    // Whatever lies under that name is not written through.
    fs::create_directories(tempFolder());
    const fs::path victim = folder_ / "victim.txt";
    std::ofstream(victim) << "unchanged";
    fs::create_symlink(victim, tempFolder() / platform::toUtf8(name));

    EXPECT_TRUE(holdsPicture(pictureFor(address)));
    size_t gets = 0;
    for (const auto& r : server_->requests()) gets += r.path == "/bilder/apfel.png";
    EXPECT_EQ(gets, 1u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tempFolder() / platform::toUtf8(name)))) << "deleted after loading";
    std::ifstream in(victim);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "unchanged");
    EXPECT_TRUE(rpc_->requests().empty());

    // Only addresses with a web scheme, compared with case, are fetched.
    for (const char16_t* other : {u"HTTP://127.0.0.1/x.png", u"file:///etc/passwd"}) {
        EXPECT_FALSE(holdsPicture(pictureFor(other))) << platform::toUtf8(other);
    }
    EXPECT_EQ(server_->requests().size(), 1u);
}

TEST_F(PrintPicturesTest, ThePictogramIdOfAnAddress) {
    using vlkCellEd::LabelDocuments;
    struct Case {
        const char16_t* address;
        const char16_t* id;
    } cases[] = {
        {u"https://bilder.example.net/pictograms/PIC_4711.png", u"4711"},
        {u"pictograms/4711", u"4711"},
        {u"a/b/PIC_PIC_12.png.png", u"12"},
        {u"a/pic_12.PNG", u"pic_12.PNG"},
        {u"PIC_4711.png", u""},
        {u"a/", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelDocuments::GetURLPicID(c.address), c.id) << platform::toUtf8(c.address);
}

}  // namespace
}  // namespace celledtest
