// The reply cache against the fake server's push blocks: keys, what a push
// stores, how entries read back, and what happens to damaged entries and
// interrupted writes.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "src/data/core/TestHooks.h"
#include "tests/data/DataLibraryFixture.h"
#include "vlkData/kefCreator.h"
#include "vlkData/vlkJUXServer.h"

namespace vlkdatatest {
namespace {

using platform::Text;
using vlk::fakeserver::cachePushPayload;
using vlk::fakeserver::ReplyForm;
using vlk::fakeserver::RpcReply;
using namespace vlkData;
namespace hooks = vlkData::testhooks;
namespace fs = std::filesystem;

constexpr const char16_t* kVersion = u"1.2.117";

class ReplyCacheTest : public DataLibraryTest {
protected:
    void SetUp() override {
        DataLibraryTest::SetUp();
        useFakeServer();
    }
    // Every file below the test's folders, the settings store left out.
    std::vector<std::string> filesOnDisk() const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder())) {
            const std::string rel = e.path().lexically_relative(folder()).string();
            if (e.is_regular_file() && rel.rfind("settings/", 0) != 0) out.push_back(rel);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static fs::path entryFile(const Text& name) {
        return fs::path(platform::toUtf8(platform::files::localPath(hooks::cacheFolder()))) / platform::toUtf8(name);
    }
    static std::string record(const std::string& payload) { return "<content>" + payload + "</content>"; }
    // The server's answer to a question: a push of the entries, then the answer.
    void push(const std::string& question, const std::vector<std::pair<std::string, std::string>>& fields,
              const std::string& answer = {}, bool closed = true) {
        rpc().answer(question, RpcReply{.payload = cachePushPayload(fields, answer, closed), .form = ReplyForm::Packed});
    }
};

// The key is the length-prefixed Base64 of the MD5 without its prefix; the
// oracle is OpenSSL's MD5 through the fake server's own coder.
TEST_F(ReplyCacheTest, KeysAreTheCodedDigest) {
    struct Case {
        const char16_t* text;
        const char16_t* key;
    } cases[] = {
        {u"abc", u"QGAUYyj0PBr1W+TfoE+fyB"},
        {u"abc1.2.117", u"58NT9dmeT1Mho7%6tAvP6B"},
        {u"", u""},
    };
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        for (const Case& c : cases) EXPECT_EQ(hooks::cacheKey(c.text), c.key) << platform::toUtf8(c.text);
        for (const char* text : {"product get|4012345678901", "chklogin", "x", "grid list|a,b,c 12"}) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            ASSERT_EQ(EVP_Digest(text, std::strlen(text), digest, &size, EVP_md5(), nullptr), 1);
            std::string expected = vlk::fakeserver::rpcdecode::base64Encode(
                std::string_view(reinterpret_cast<const char*>(digest), size)).substr(4, 22);
            std::replace(expected.begin(), expected.end(), '/', '%');
            EXPECT_EQ(platform::toUtf8(hooks::cacheKey(platform::fromUtf8(text))), expected) << text;
        }
    });
}

TEST_F(ReplyCacheTest, PushedEntryAnswersTheNextQuestion) {
    onFreshThread([&] {
        auto server = std::make_shared<vlkJUXServer>();
        // Without a session the suffix is the version alone.
        push("warmup", {{"n1", "58NT9dmeT1Mho7%6tAvP6B"}, {"v1", record("cached abc")}}, "warm");
        EXPECT_EQ(server->CallVeltmarkServer(u"warmup"), u"warm");
        EXPECT_TRUE(fs::exists(entryFile(u"58NT9dmeT1Mho7%6tAvP6B")));
        EXPECT_EQ(server->CallVeltmarkServer(u"abc"), u"cached abc");
        EXPECT_EQ(posts("abc"), 0u);
    });
}

TEST_F(ReplyCacheTest, ChkloginAlwaysGoesToTheServer) {
    onFreshThread([&] {
        auto server = std::make_shared<vlkJUXServer>();
        hooks::setCachedString(hooks::cacheKey(Text(u"chklogin") + kVersion), u"<content>stale</content>");
        rpc().answer("chklogin", RpcReply{.payload = "fresh"});
        EXPECT_EQ(server->CallVeltmarkServer(u"chklogin"), u"fresh");
        EXPECT_EQ(server->CallVeltmarkServer(u"chklogin"), u"fresh");
        EXPECT_EQ(posts("chklogin"), 2u);
    });
}

TEST_F(ReplyCacheTest, PushBlocks) {
    const std::string key1 = "QGAUYyj0PBr1W+TfoE+fyB", key3 = "58NT9dmeT1Mho7%6tAvP6B";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string answer;
        bool closed;
        const char16_t* payload;
        std::vector<std::string> stored;
    } cases[] = {
        {"one entry, then the answer", {{"n1", key1}, {"v1", "<content>1</content>"}}, "rest", true, u"rest", {key1}},
        {"gap ends the block",
         {{"n1", key1}, {"v1", "<content>1</content>"}, {"n3", key3}, {"v3", "<content>3</content>"}},
         "",
         true,
         u"",
         {key1}},
        {"no closing tag",
         {{"n1", key1}, {"v1", "<content>1</content>"}, {"n2", key3}, {"v2", "<content>3</content>"}},
         "",
         false,
         u"",
         {key1, key3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        onFreshThread([&] {
            auto server = std::make_shared<vlkJUXServer>();
            const fs::path cache = entryFile(u"x").parent_path();
            fs::remove_all(cache);
            push("push", c.fields, c.answer, c.closed);
            EXPECT_EQ(server->CallVeltmarkServer(u"push"), c.payload);
            std::vector<std::string> stored;
            if (fs::exists(cache))
                for (const auto& e : fs::directory_iterator(cache)) stored.push_back(e.path().filename().string());
            std::sort(stored.begin(), stored.end());
            std::vector<std::string> expected = c.stored;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(stored, expected);
        });
    }
}

TEST_F(ReplyCacheTest, CacheModeZeroCutsTheBlockAndStoresNothing) {
    setSetting(u"CacheMode", u"0");
    onFreshThread([&] {
        auto server = std::make_shared<vlkJUXServer>();
        const auto before = filesOnDisk();
        push("push", {{"n1", "QGAUYyj0PBr1W+TfoE+fyB"}, {"v1", record("1")}}, "rest");
        EXPECT_EQ(server->CallVeltmarkServer(u"push"), u"rest");
        EXPECT_EQ(filesOnDisk(), before);
        // Nor is anything looked up.
        hooks::setCachedString(hooks::cacheKey(Text(u"q") + kVersion), u"<content>cached</content>");
        rpc().answer("q", RpcReply{.payload = "server"});
        EXPECT_EQ(server->CallVeltmarkServer(u"q"), u"server");
    });
}

TEST_F(ReplyCacheTest, HostileNamesStoreNothingAnywhere) {
    onFreshThread([&] {
        auto server = std::make_shared<vlkJUXServer>();
        hooks::cacheFolder();
        const auto before = filesOnDisk();
        std::vector<std::pair<std::string, std::string>> fields;
        int i = 0;
        for (const char* name : {"../x", "a/b", "*", "..", "a\\b", "/tmp/owned", "a.b",
                                 "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}) {
            ++i;
            fields.emplace_back("n" + std::to_string(i), name);
            fields.emplace_back("v" + std::to_string(i), record("evil"));
        }
        push("push", fields, "rest");
        EXPECT_EQ(server->CallVeltmarkServer(u"push"), u"rest");
        EXPECT_EQ(filesOnDisk(), before);
        EXPECT_FALSE(fs::exists("/tmp/owned"));
        // A hostile name among good ones does not stop the block.
        push("push2", {{"n1", "*"}, {"v1", record("evil")}, {"n2", "good"}, {"v2", record("fine")}});
        server->CallVeltmarkServer(u"push2");
        Text text;
        EXPECT_FALSE(hooks::getCachedString(u"good", text));
        EXPECT_EQ(text, u"<content>fine</content>");
    });
}

// Entries carry their own form, so a change of the setting between runs
// reads every entry back as written.
TEST_F(ReplyCacheTest, EntriesReadBackExactly) {
    const Text longText = u"<content>" + Text(5000, u'x') + u"\u00e4\u20ac</content>";
    const Text shortText = u"<content>s</content>";
    for (const char16_t* writer : {u"False", u"True"}) {
        for (const char16_t* reader : {u"False", u"True"}) {
            SCOPED_TRACE(platform::toUtf8(Text(writer) + u" then " + reader));
            setSetting(u"PreventCompression", writer);
            onFreshThread([&] {
                auto creator = std::make_shared<kefCreator>();
                hooks::setCachedString(u"entry", longText);
                hooks::setCachedString(u"entry", shortText);
            });
            setSetting(u"PreventCompression", reader);
            onFreshThread([&] {
                auto creator = std::make_shared<kefCreator>();
                Text text;
                EXPECT_FALSE(hooks::getCachedString(u"entry", text));
                EXPECT_EQ(text, shortText);
                hooks::setCachedString(u"long", longText);
                EXPECT_FALSE(hooks::getCachedString(u"long", text));
                EXPECT_EQ(text, longText);
            });
        }
    }
}

TEST_F(ReplyCacheTest, DamagedOrEmptyEntryIsAskedAgainAndReplaced) {
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty file", ""},
        {"packed, broken container", std::string("Z\0\0\0\x10garbage", 12)},
        {"packed, empty", "Z"},
        {"plain, empty", "P"},
        {"unknown form", "<content>old form</content>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string question = "q" + std::to_string(++n);
        onFreshThread([&] {
            auto server = std::make_shared<vlkJUXServer>();
            const Text key = hooks::cacheKey(platform::fromUtf8(question) + kVersion);
            fs::create_directories(entryFile(key).parent_path());
            std::ofstream(entryFile(key), std::ios::binary) << c.content;
            push(question, {{"n1", platform::toUtf8(key)}, {"v1", record("good")}}, "from server");
            EXPECT_EQ(server->CallVeltmarkServer(platform::fromUtf8(question)), u"from server");
            EXPECT_EQ(server->CallVeltmarkServer(platform::fromUtf8(question)), u"good");
            EXPECT_EQ(posts(question), 1u);
        });
    }
}

TEST_F(ReplyCacheTest, KilledWriteLeavesTheOldEntry) {
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        hooks::setCachedString(u"entry", u"<content>old</content>");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            hooks::setCacheWriteSeam([] { ::kill(::getpid(), SIGKILL); });
            hooks::setCachedString(u"entry", u"<content>new and longer</content>");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        Text text;
        EXPECT_FALSE(hooks::getCachedString(u"entry", text));
        EXPECT_EQ(text, u"<content>old</content>");
        // Without the seam the same write lands.
        hooks::setCachedString(u"entry", u"<content>new and longer</content>");
        EXPECT_FALSE(hooks::getCachedString(u"entry", text));
        EXPECT_EQ(text, u"<content>new and longer</content>");
    });
}

TEST_F(ReplyCacheTest, SessionSpanningEntries) {
    for (const char16_t* allow : {u"True", u"False"}) {
        SCOPED_TRACE(platform::toUtf8(allow));
        setSetting(u"AllowSessionSpanningCache", allow);
        onFreshThread([&] {
            auto creator = std::make_shared<kefCreator>();
            Text session = u"A";
            creator->JUXSessionID(session);
            hooks::setCachedString(hooks::cacheKey(u"q" + session + kVersion), u"<content>session A</content>");
            hooks::setCachedString(hooks::cacheKey(u"q"), u"<content>any session</content>");
            session = u"B";
            creator->JUXSessionID(session);
            rpc().answer("q", RpcReply{.payload = "server"});
            auto server = std::make_shared<vlkJUXServer>();
            const size_t before = posts("q");
            EXPECT_EQ(server->CallVeltmarkServer(u"q"), allow == Text(u"True") ? u"any session" : u"server");
            EXPECT_EQ(posts("q") - before, allow == Text(u"True") ? 0u : 1u);
        });
    }
}

TEST_F(ReplyCacheTest, GetWordX) {
    struct Case {
        const char16_t* text;
        const char16_t* delimiter;
        const char16_t* word;
        const char16_t* rest;
        const char16_t* mRest;
    } cases[] = {
        {u"a;b;c", u";", u"a", u"b;c", u"b;c"},
        {u"head</addtocache>tail", u"</addtocache>", u"head", u"/addtocache>tail", u"tail"},
        {u"no delimiter", u";", u"no delimiter", u"", u""},
        {u";lead", u";", u"", u"lead", u"lead"},
        {u"", u";", u"", u"", u""},
        {u"aXbxc", u"x", u"aXb", u"c", u"c"},  // compared exactly
    };
    onFreshThread([&] {
        for (const Case& c : cases) {
            Text text = c.text, other = c.text;
            EXPECT_EQ(hooks::getWordX(text, c.delimiter), c.word) << platform::toUtf8(c.text);
            EXPECT_EQ(text, c.rest) << platform::toUtf8(c.text);
            EXPECT_EQ(hooks::mGetWordX(other, c.delimiter), c.word) << platform::toUtf8(c.text);
            EXPECT_EQ(other, c.mRest) << platform::toUtf8(c.text);
        }
    });
}

}  // namespace
}  // namespace vlkdatatest
