// The computer identity: its coding against a worked example, the random
// values in the registry, the volume serial and the identity settings.
#include "src/shell/startup/modComputerID.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <vector>

#include "platform/files/Folders.h"
#include "src/gen/registry/vlkRegistry.h"
#include "tests/shell/startup/StartupFixture.h"

namespace JUX::test {
namespace {

using platform::T;
using platform::toUtf8;
namespace keys = vlk::VLKREGISTRYMAINKEYS;

constexpr char16_t kRandomKey[] = u"SOFTWARE\\Veltmark\\RND";
constexpr char kExample[] = "24595E555D33232F28280C572B17542B045E251C562B59165B3E58125A5E2F58265640235D";

class ComputerIDTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        JUX::testing::setVolumeSerialSource([this](TextView path, uint32_t& serial) {
            asked.emplace_back(path);
            serial = 0x0012ABCD;
            return true;
        });
    }

    static void store(Long root, TextView value) {
        vlk::vlkRegistry registry;
        registry.LetValue(u"PlugIn", {}, kRandomKey, 0, root, nullptr, nullptr, value);
    }
    static Text stored(Long root) {
        vlk::vlkRegistry registry;
        return registry.Value(u"PlugIn", {}, kRandomKey, 0, root);
    }

    std::vector<Text> asked;
};

TEST_F(ComputerIDTest, WorkedExampleAndItsCheckValue) {
    store(keys::HKEY_LOCAL_MACHINE, u"Ab3De5Gh7K");
    store(keys::HKEY_CURRENT_USER, u"x9Y8z7W6v5");
    Text id = ComputerID(u"lindoral");
    EXPECT_EQ(toUtf8(id), kExample);
    EXPECT_EQ(toUtf8(ComputerID(u"lindoral")), kExample);
    // The last 16 digits are the check value 2F6B92B1 under the salt.
    EXPECT_EQ(Decrypt(id.substr(58), u"lindoral"), u"2F6B92B1");
    EXPECT_EQ(Decrypt(id.substr(0, 58), u"lindoral"), u"H0012ABCDAb3De5Gh7Kx9Y8z7W6v5");

    Text other = ComputerID(u"portal");
    EXPECT_EQ(other.size(), 74u);
    EXPECT_NE(other, id);
    EXPECT_EQ(ComputerID(u""), u"");
    // The salts and the check constant never reach the log.
    std::string log = debugLog();
    EXPECT_EQ(log.find("lindoral"), std::string::npos);
    EXPECT_EQ(log.find("2F6B91C3"), std::string::npos);
}

TEST_F(ComputerIDTest, SettingsChangeSaltsAndCheckConstant) {
    EXPECT_EQ(PortalSalt(), u"lindoral");
    EXPECT_EQ(InstallSalt(), u"271828182845904523536");
    EXPECT_EQ(IdentityCheck(), 0x2F6B91C3u);

    store(keys::HKEY_LOCAL_MACHINE, u"Ab3De5Gh7K");
    store(keys::HKEY_CURRENT_USER, u"x9Y8z7W6v5");
    vlk::vlkRegistry registry;
    registry.LetValue(u"IdentityCheck", {}, u"Software\\Veltmark\\JUX", 0, keys::HKEY_LOCAL_MACHINE, nullptr,
                      nullptr, u"0");
    registry.LetValue(u"PortalSalt", {}, u"Software\\Veltmark\\JUX", 0, keys::HKEY_LOCAL_MACHINE, nullptr, nullptr,
                      u"abcdefgh");
    EXPECT_EQ(PortalSalt(), u"abcdefgh");
    EXPECT_EQ(IdentityCheck(), 0u);
    Text id = ComputerID(u"lindoral");
    EXPECT_EQ(id.substr(0, 58), Text(T(kExample)).substr(0, 58));
    EXPECT_EQ(Decrypt(id.substr(58), u"lindoral"), u"00000372");  // odd sum XOR even sum alone
    // Nothing was written back: a cleared setting gives the default again.
    registry.ValueDelete(u"IdentityCheck", u"Software\\Veltmark\\JUX", keys::HKEY_LOCAL_MACHINE);
    EXPECT_EQ(IdentityCheck(), 0x2F6B91C3u);
}

TEST_F(ComputerIDTest, RandomValuesAreMadeOnceAndPerUser) {
    Text first = ComputerID(u"lindoral");
    ASSERT_EQ(first.size(), 74u);
    Text machine = stored(keys::HKEY_LOCAL_MACHINE);
    Text user = stored(keys::HKEY_CURRENT_USER);
    EXPECT_EQ(machine.size(), 10u);
    EXPECT_EQ(user.size(), 10u);
    EXPECT_EQ(ComputerID(u"lindoral"), first);

    // A new user on the same machine: a new user value, the machine's kept.
    vlk::vlkRegistry registry;
    registry.KeyDelete(kRandomKey, keys::HKEY_CURRENT_USER);
    Text second = ComputerID(u"lindoral");
    EXPECT_EQ(second.size(), 74u);
    EXPECT_NE(second, first);
    EXPECT_EQ(stored(keys::HKEY_LOCAL_MACHINE), machine);
    EXPECT_NE(stored(keys::HKEY_CURRENT_USER), user);
    EXPECT_EQ(debugLog().find("PROBLEM"), std::string::npos);
}

TEST_F(ComputerIDTest, UnwritableMachineValueGivesNoIdentity) {
    platform::settings::testhooks::setMachineWriteRight(0);
    EXPECT_EQ(ComputerID(u"lindoral"), u"");
    EXPECT_EQ(ComputerID(u"lindoral"), u"");
    EXPECT_EQ(stored(keys::HKEY_LOCAL_MACHINE), u"");
    std::string log = debugLog();
    EXPECT_NE(log.find("ERROR : PROBLEM: HKEY_LOCAL_MACHINE\\SOFTWARE\\Veltmark\\RND\\PlugIn = ''\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("HKEY_CURRENT_USER"), std::string::npos);
}

TEST_F(ComputerIDTest, VolumeSerialOfTheSystemFolderThenOfTheRoot) {
    store(keys::HKEY_LOCAL_MACHINE, u"Ab3De5Gh7K");
    store(keys::HKEY_CURRENT_USER, u"x9Y8z7W6v5");
    std::deque<bool> answers{false, true};
    asked.clear();
    JUX::testing::setVolumeSerialSource([&](TextView path, uint32_t& serial) {
        asked.emplace_back(path);
        serial = 0xAB;
        bool ok = answers.empty() ? false : answers.front();
        if (!answers.empty()) answers.pop_front();
        return ok;
    });
    Text id = ComputerID(u"lindoral");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], platform::files::specialFolder(37));
    EXPECT_EQ(asked[1], u"/");
    EXPECT_EQ(Decrypt(id.substr(0, 58), u"lindoral").substr(0, 9), u"H000000AB");  // padded to 8 digits
    // Neither volume answers: no identity.
    EXPECT_EQ(ComputerID(u"lindoral"), u"");

    // Without the seam the files layer answers for this machine.
    JUX::testing::setVolumeSerialSource(nullptr);
    EXPECT_EQ(ComputerID(u"lindoral").size(), 74u);
}

TEST_F(ComputerIDTest, RandomStringFromScriptedDraws) {
    // Each character takes two draws: k = int(9 x first) picks the set
    // (k mod 3: upper case, lower case, digit), the second the character.
    struct Case {
        double set, pick;
        char16_t expected;
    } cases[] = {
        {0.0, 0.0, u'A'},        // k 0
        {0.12, 0.99, u'z'},      // k 1
        {0.25, 0.5, u'5'},       // k 2
        {0.34, 0.999, u'Z'},     // k 3
        {0.45, 0.04, u'b'},      // k 4
        {0.6, 0.95, u'9'},       // k 5
        {0.7, 0.5, u'N'},        // k 6
        {0.8, 0.0, u'a'},        // k 7
        {0.99, 0.1, u'1'},       // k 8
        {0.5, 0.3, u'h'},        // 4.5 cut to k 4
    };
    std::deque<double> draws;
    Text expected;
    for (const Case& c : cases) {
        draws.push_back(c.set);
        draws.push_back(c.pick);
        expected += c.expected;
    }
    JUX::testing::setRandomSource([&] {
        double d = draws.front();
        draws.pop_front();
        return d;
    });
    Long length = 3;
    EXPECT_EQ(RandomString(length), expected);
    EXPECT_EQ(length, 10);
    EXPECT_TRUE(draws.empty());

    JUX::testing::setRandomSource([] { return 0.5; });
    Long longer = 12;
    EXPECT_EQ(RandomString(longer), u"nnnnnnnnnnnn");
    EXPECT_NE(debugLog().find("ERROR : PROBLEM : Len(RandomString) <> 10\r\n"), std::string::npos);

    JUX::testing::setRandomSource(nullptr);
    Long ten = 10;
    Text a = RandomString(ten), b = RandomString(ten);
    EXPECT_NE(a, b);
    for (char16_t c : a) EXPECT_TRUE(std::isalnum(static_cast<int>(c))) << static_cast<int>(c);
}

TEST_F(ComputerIDTest, EncryptAndDecrypt) {
    EXPECT_EQ(Encrypt(u"AB", u"a"), u"2023");
    EXPECT_EQ(Encrypt(u"abc", u""), u"");
    Text text = u"H\u00e4llo \u20ac 1234";  // characters of the code page above 127 too
    EXPECT_EQ(Decrypt(Encrypt(text, u"lindoral"), u"lindoral"), text);
    EXPECT_EQ(Encrypt(text, u"salt").size(), text.size() * 2);
}

}  // namespace
}  // namespace JUX::test
