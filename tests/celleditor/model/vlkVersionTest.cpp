// The version object: refused by a switch that takes effect at once, its
// version replaced by a setting, and its fixed safety options.
#include "vlkCellEd/vlkVersion.h"

#include <gtest/gtest.h>

#include "platform/com/Factory.h"
#include "tests/celleditor/support/CellEdTestSupport.h"

namespace celledtest {
namespace {

using vlkCellEd::vlkVersion;
using VersionTest = CellEdTest;

TEST_F(VersionTest, InhibitSwitchRefusesCreationUntilItIsOff) {
    struct Step {
        const char16_t* inhibit;  // null: no value
        bool created;
    };
    const Step steps[] = {{nullptr, true}, {u"True", false}, {u"-1", false}, {u"False", true}, {u"1", false}, {u"0", true}};
    for (const Step& s : steps) {
        if (s.inhibit) setSetting(u"inhibit BR start", s.inhibit);
        const std::string row = s.inhibit ? platform::toUtf8(s.inhibit) : "missing";
        try {
            ObjectRef version = com::CreateObject(u"vlkCellEd.vlkVersion");
            EXPECT_TRUE(s.created) << row;
            EXPECT_TRUE(version) << row;
        } catch (const platform::Error& e) {
            EXPECT_FALSE(s.created) << row;
            EXPECT_EQ(e.number(), 9999) << row << ": the refusal itself, not 429";
            EXPECT_EQ(e.description(), u"Application-defined or object-defined error") << row;
        }
    }
    EXPECT_EQ(setting(u"inhibit BR start"), u"0") << "reading writes nothing back";
    EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(VersionTest, EnforcedVersionReplacesTheLibrarysOwn) {
    ObjectRef version = com::CreateObject(u"vlkCellEd.vlkVersion");
    EXPECT_EQ(com::invoke(version, u"LibVersion", com::VbGet).toText(), u"1.0.0");
    setSetting(u"EnforcedVersion", u"9.9.9");
    EXPECT_EQ(com::invoke(version, u"LibVersion", com::VbGet).toText(), u"9.9.9") << "read at every call";
    setSetting(u"EnforcedVersion", u"");
    EXPECT_EQ(com::invoke(version, u"LibVersion", com::VbGet).toText(), u"1.0.0");
}

TEST_F(VersionTest, SafetyOptionsFollowTheInterface) {
    struct Case {
        const char16_t* iid;
        Long enabled;
    };
    const Case cases[] = {
        {u"{00020400-0000-0000-C000-000000000046}", 1},  // IDispatch
        {u"{0000010a-0000-0000-c000-000000000046}", 2},  // IPersistStorage, in lower case
        {u"{00000109-0000-0000-C000-000000000046}", 2},  // IPersistStream
        {u"{37D84F60-42CB-11CE-8135-00AA004BB851}", 2},  // IPersistPropertyBag
        {u"{00000000-0000-0000-C000-000000000046}", 1},  // IUnknown: any other
    };
    auto version = com::queryInterface<com::IObjectSafety>(com::CreateObject(u"vlkCellEd.vlkVersion"));
    for (const Case& c : cases) {
        const std::string row = platform::toUtf8(c.iid);
        const auto iid = com::Guid::parse(c.iid);
        ASSERT_TRUE(iid) << row;
        Long supported = 0, enabled = -7;
        EXPECT_EQ(version->GetInterfaceSafetyOptions(&*iid, supported, enabled), com::S_OK) << row;
        EXPECT_EQ(supported, 3) << row;
        EXPECT_EQ(enabled, c.enabled) << row;

        // Only a request for exactly the enabled options passes.
        for (Long mask = 0; mask <= 3; ++mask) {
            for (Long wanted = 0; wanted <= 3; ++wanted) {
                const Long expected = (mask & wanted) == c.enabled ? com::S_OK : com::E_FAIL;
                EXPECT_EQ(version->SetInterfaceSafetyOptions(&*iid, mask, wanted), expected)
                    << row << " mask " << mask << " enabled " << wanted;
            }
        }
    }
    // Turning safe-for-scripting off on IDispatch is refused.
    const auto dispatch = com::Guid::parse(u"{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(version->SetInterfaceSafetyOptions(&*dispatch, 1, 0), com::E_FAIL);
    // Without an interface nothing happens.
    Long supported = 0, enabled = -7;
    EXPECT_EQ(version->GetInterfaceSafetyOptions(nullptr, supported, enabled), com::S_OK);
    EXPECT_EQ(supported, 3);
    EXPECT_EQ(enabled, -7);
    EXPECT_EQ(version->SetInterfaceSafetyOptions(nullptr, 1, 0), com::S_OK);
}

}  // namespace
}  // namespace celledtest
