// The file service over the server-file cache against the fake server's
// file store: existence, uploads and where they may come from, reads,
// searches, and the file-service interface shared with the local class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Paths.h"
#include "src/data/core/TestHooks.h"
#include "tests/data/DataLibraryFixture.h"
#include "tests/data/servercache/FakeFileStore.h"
#include "vlkData/vlkFileByDB.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGlobal.h"

namespace vlkdatatest {
namespace {

using platform::Long;
using platform::Text;
using platform::Variant;
using vlkData::vlkFileByDB;
namespace com = platform::com;
namespace fs = std::filesystem;

// A result control that keeps what it is given.
class ItemList : public com::Object {
public:
    std::vector<Text> items;
    const com::DispatchTable* dispatchTable() const noexcept override {
        static const com::DispatchTable table = com::dispatchTableOf<ItemList>(u"ItemList", {
            {u"AddItem", com::VbMethod, [](ItemList& l, com::Args a) { l.items.push_back(a[0].toText()); }, 1},
        });
        return &table;
    }
};

class FileByDBTest : public DataLibraryTest {
protected:
    void SetUp() override {
        DataLibraryTest::SetUp();
        useFakeServer();
        store_ = std::make_unique<FakeFileStore>(rpc());
        // "C:\" is folder()/c; the data folder is C:\Daten.
        fs::create_directories(folder() / "c" / "Daten");
        fs::create_directories(folder() / "lib");
    }
    void TearDown() override {
        vlkData::testhooks::setLibraryFolder({});
        DataLibraryTest::TearDown();
    }
    FakeFileStore& store() { return *store_; }

    // Runs the body with the host's data folder and the library's folder set.
    template <class F>
    void withFolders(F&& body) {
        onFreshThread([&] {
            auto global = std::make_shared<vlkGen::kefGlobal>();
            global->XRDataPath(u"C:\\Daten\\");
            vlkData::testhooks::setLibraryFolder(platform::fromUtf8((folder() / "lib").string() + "/"));
            body(std::make_shared<vlkFileByDB>());
        });
    }
    static void writeFile(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

private:
    std::unique_ptr<FakeFileStore> store_;
};

TEST_F(FileByDBTest, AServerListedPathExistsWithoutLocalAccess) {
    store().files["C:\\Daten\\LABLE\\a.lab"] = {"server", "T1"};
    // A different local copy must not be read, let alone sent.
    writeFile(folder() / "c" / "Daten" / "LABLE" / "a.lab", "local");
    withFolders([&](std::shared_ptr<vlkFileByDB> files) {
        EXPECT_TRUE(files->FileExist(u"C:\\Daten\\LABLE\\a.lab"));
        EXPECT_FALSE(files->FileExist(u"C:\\Daten\\LABLE\\missing.lab"));
        EXPECT_EQ(store().uploads, 0);
        EXPECT_EQ(store().files["C:\\Daten\\LABLE\\a.lab"].bytes, "server");
    });
}

TEST_F(FileByDBTest, LocalOnlyFilesGoUpOnceAndOnlyFromTheLibrarysFolders) {
    const fs::path c = folder() / "c";
    writeFile(c / "Daten" / "LABLE" / "a.lab", "label a");
    writeFile(folder() / "lib" / "Corvane" / "TX" / "t.txt", "library file");
    writeFile(c / "Other" / "secret.txt", "not for the server");
    fs::create_directory_symlink(c / "Other", c / "Daten" / "link");
    const std::string libFile = (folder() / "lib" / "Corvane" / "TX" / "t.txt").string();
    struct Case {
        const char* name;
        Text path;
        bool uploaded;
    } cases[] = {
        // Before a.lab is on the server, which would list it for the pattern.
        {"pattern", u"C:\\Daten\\LABLE\\*.lab", false},
        {"data folder", u"C:\\Daten\\LABLE\\a.lab", true},
        {"library folder", platform::fromUtf8(libFile), true},
        {"outside", u"C:\\Other\\secret.txt", false},
        {"climbing out", u"C:\\Daten\\..\\Other\\secret.txt", false},
        {"link out of the data folder", u"C:\\Daten\\link\\secret.txt", false},
    };
    withFolders([&](std::shared_ptr<vlkFileByDB> files) {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            const int before = store().uploads;
            EXPECT_EQ(files->FileExist(k.path), k.uploaded);
            EXPECT_EQ(store().uploads, before + (k.uploaded ? 1 : 0));
            // Known to the server now, or still refused: never a second upload.
            EXPECT_EQ(files->FileExist(k.path), k.uploaded);
            EXPECT_EQ(store().uploads, before + (k.uploaded ? 1 : 0));
        }
        EXPECT_EQ(store().files["C:\\Daten\\LABLE\\a.lab"].bytes, "label a");
        for (const auto& [path, stored] : store().files) EXPECT_EQ(path.find("secret"), std::string::npos) << path;
    });
}

TEST_F(FileByDBTest, StringFileReadsTheServerAndWritesNothing) {
    store().files["lab\\f.txt"] = {"abcdef", "T1"};
    writeFile(folder() / "c" / "Daten" / "up.txt", "uploaded on read");
    withFolders([&](std::shared_ptr<vlkFileByDB> files) {
        Long start = 3, length = 2;
        EXPECT_EQ(files->StringFile(u"lab\\f.txt", start, length), u"cd");
        EXPECT_EQ(files->StringFile(u"lab\\f.txt"), u"abcdef");
        // A local file in the data folder is sent up, then read back.
        EXPECT_EQ(files->StringFile(u"C:\\Daten\\up.txt"), u"uploaded on read");
        EXPECT_EQ(store().uploads, 1);

        start = 1, length = -1;
        files->StringFile(u"lab\\f.txt", start, length, false, u"changed");
        files->StringFile(u"C:\\Daten\\new.txt", start, length, false, u"changed");
        EXPECT_EQ(store().uploads, 1);
        EXPECT_EQ(store().files["lab\\f.txt"].bytes, "abcdef");
        EXPECT_FALSE(fs::exists(folder() / "c" / "Daten" / "new.txt"));
        EXPECT_EQ(files->StringFile(u"lab\\f.txt"), u"abcdef");
    });
}

TEST_F(FileByDBTest, FileSearchHandsTheSecondFieldsToTheResultControl) {
    store().folders["0|lab\\*.lab"] = {"7\x02lab\\a.lab\x02x\x03" "8\x02lab\\b.lab\x03", "F1"};
    withFolders([&](std::shared_ptr<vlkFileByDB> files) {
        auto list = std::make_shared<ItemList>();
        Text folderPath = u"lab";
        const Text answer = files->FileSearch(folderPath, u"*.lab", false, list);
        EXPECT_EQ(answer, u"7\x02lab\\a.lab\x02x\x03" u"8\x02lab\\b.lab\x03");
        EXPECT_EQ(list->items, (std::vector<Text>{u"lab\\a.lab", u"lab\\b.lab"}));
        EXPECT_EQ(folderPath, u"lab");
        EXPECT_EQ(store().uploads, 0);
    });
}

TEST_F(FileByDBTest, FileSearchUploadsLocalMatchesTheServerLacks) {
    const fs::path labels = folder() / "c" / "Daten" / "LABLE";
    writeFile(labels / "a.lab", "A");
    writeFile(labels / "sub" / "b.lab", "B");
    writeFile(labels / "note.txt", "not a label");
    withFolders([&](std::shared_ptr<vlkFileByDB> files) {
        auto list = std::make_shared<ItemList>();
        Text folderPath = u"C:\\Daten\\LABLE";
        files->FileSearch(folderPath, u"*.lab", true, list);
        EXPECT_EQ(store().uploads, 2);
        EXPECT_EQ(store().files["C:\\Daten\\LABLE\\sub\\b.lab"].bytes, "B");
        std::vector<Text> got = list->items;
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<Text>{u"C:\\Daten\\LABLE\\a.lab", u"C:\\Daten\\LABLE\\sub\\b.lab"}));
    });
}

// The label editor holds its file object through the interface, whichever
// class it is; both answer the same calls, early-bound and by name.
TEST_F(FileByDBTest, BothFileClassesAnswerThroughTheInterface) {
    withFolders([&](std::shared_ptr<vlkFileByDB>) {
        const platform::ObjectRef local = com::CreateObject(u"vlkGen.kefFiles");
        const platform::ObjectRef server = com::CreateObject(u"vlkData.vlkFileByDB");
        for (const platform::ObjectRef& object : {local, server}) {
            SCOPED_TRACE(platform::toUtf8(object->typeName()));
            const std::shared_ptr<vlkGen::IkefFiles> files = com::queryInterface<vlkGen::IkefFiles>(object);
            ASSERT_TRUE(files);
            struct Call {
                const char* name;
                Text early;
                Text byName;
                Text expected;
            } calls[] = {
                {"PathName", files->PathName(u" C:\\a ", u"\\b."),
                 com::invoke(object, u"PathName", com::VbMethod, {Variant(Text(u" C:\\a ")), Variant(Text(u"\\b."))})
                     .toText(),
                 u"C:\\a\\b"},
                {"OnlyName", files->OnlyName(u"x\\y.lab"),
                 com::invoke(object, u"OnlyName", com::VbMethod, {Variant(Text(u"x\\y.lab"))}).toText(), u"y.lab"},
                {"OnlyPath", files->OnlyPath(u"x\\y.lab"),
                 com::invoke(object, u"OnlyPath", com::VbMethod, {Variant(Text(u"x\\y.lab"))}).toText(), u"x"},
                {"FileUNCName", files->FileUNCName(u"lab\\x"),
                 com::invoke(object, u"FileUNCName", com::VbMethod, {Variant(Text(u"lab\\x"))}).toText(), u"lab\\x"},
                {"SystemTempDirectory", files->SystemTempDirectory(),
                 com::invoke(object, u"SystemTempDirectory", com::VbMethod).toText(),
                 vlkGen::kefFiles().SystemTempDirectory()},
            };
            for (const Call& call : calls) {
                EXPECT_EQ(call.early, call.expected) << call.name;
                EXPECT_EQ(call.byName, call.expected) << call.name;
            }
            // The local class keeps its properties, the server one stores none.
            files->Creator(u"me");
            com::invoke(object, u"StopSearch", com::VbLet, {true});
            const bool keeps = object == local;
            EXPECT_EQ(files->Creator(), keeps ? u"me" : u"");
            EXPECT_EQ(com::invoke(object, u"StopSearch", com::VbGet).toBool(), keeps);
        }
        // AddItem is the server class's own member.
        Text item = u"nowhere.txt";
        EXPECT_NO_THROW(com::invoke(server, u"AddItem", com::VbMethod, {Variant(item)}));
        EXPECT_THROW(com::invoke(local, u"AddItem", com::VbMethod, {Variant(item)}), platform::Error);
    });
}

}  // namespace
}  // namespace vlkdatatest
