// The object factory: which kind gives which object, shared and new
// instances, the registry bits of Instance, and the small members.
#include <gtest/gtest.h>

#include "GenCoreFixture.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "src/gen/core/TestHooks.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefGlobal.h"

namespace gentest {
namespace {

using namespace vlkGen;
using platform::Text;
namespace com = platform::com;

using FactoryTest = GenCoreTest;

TEST_F(FactoryTest, EachKindGivesItsClassAndOtherValuesNothing) {
    struct Case {
        Long kind;
        const char16_t* typeName;  // nullptr: Nothing
    };
    const Case cases[] = {
        {OTA_COMM, nullptr},
        {OTA_GEN, u"kefGeneric"},
        {OTA_HTTP, nullptr},
        {OTA_FTP, nullptr},
        {OTA_SYS, u"kefSystem"},
        {OTA_STRUC, u"zofStruc"},
        {OTA_USR, u"kefUserInteraction"},
        {OTA_WND, u"kefWindow"},
        {OTA_PRT, u"kefPrinter"},
        {OTA_CRYPT, u"kefCrypt"},
        {OTA_FILE, u"kefFiles"},
        {OTA_REG, u"kefRegistry"},
        {OTA_ERR, nullptr},
        {OTA_ESC, u"kefESC"},
        {OTA_DBG, u"kefDebug"},
        {OTA_INET, nullptr},
        {ota_DATALOW, nullptr},
        {OTA_DATAHIGH, nullptr},
        {OTA_COOLBAR, u"kefCoolBar"},
        {OTA_DATASEC, nullptr},
        {OTA_DATASQL, nullptr},
        {OTA_VCONT, u"kefVirtualControls"},
        {OTA_CONTSTYL, u"kefControl"},
        {OTA_DATAGRID, nullptr},
        {OTA_DATALIST, nullptr},
        {OTA_DATATREE, nullptr},
        {OTA_SPLITTER, u"kefSplitterPic"},
        {OTA_DATATRANS, nullptr},
        {OTA_MENU, u"kefMenu"},
        {OTA_alles, nullptr},
        {OTA_GEN | OTA_SYS, nullptr},  // 18: combined kinds are no kind
        {OTA_DBG | OTA_ESC, nullptr},
        {0, nullptr},
        {-2, nullptr},
        {3, nullptr},
    };
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        for (const Case& c : cases) {
            Long kind = c.kind;
            ObjectRef object = creator->GetNewObject(kind);
            if (c.typeName == nullptr) {
                EXPECT_FALSE(object) << "kind " << c.kind;
            } else {
                ASSERT_TRUE(object) << "kind " << c.kind;
                EXPECT_EQ(object->typeName(), Text(c.typeName)) << "kind " << c.kind;
            }
            EXPECT_EQ(kind, c.kind) << "the kind is not changed";
        }
    });
}

TEST_F(FactoryTest, OnlyEscDebugAndControlAreShared) {
    struct Case {
        Long kind;
        bool shared;
    };
    const Case cases[] = {
        {OTA_GEN, false}, {OTA_SYS, false},     {OTA_STRUC, false},  {OTA_USR, false},  {OTA_WND, false},
        {OTA_PRT, false}, {OTA_CRYPT, false},   {OTA_FILE, false},   {OTA_REG, false},  {OTA_COOLBAR, false},
        {OTA_VCONT, false}, {OTA_SPLITTER, false}, {OTA_MENU, false}, {OTA_ESC, true},  {OTA_DBG, true},
        {OTA_CONTSTYL, true},
    };
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        for (const Case& c : cases) {
            Long kind = c.kind;
            ObjectRef first = creator->GetNewObject(kind);
            ObjectRef second = creator->GetNewObject(kind);
            EXPECT_EQ(com::sameObject(first, second), c.shared) << "kind " << c.kind;
        }
        // The shared control manager is the one the global object hands out.
        Long kind = OTA_CONTSTYL;
        EXPECT_TRUE(com::sameObject(creator->GetNewObject(kind), std::make_shared<kefGlobal>()->ContClass()));
    });
}

TEST_F(FactoryTest, FirstUserInteractionRequestCreatesTheHtmlWindowOnce) {
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        EXPECT_FALSE(testhooks::htmlWindowExists());
        Long kind = OTA_USR;
        creator->GetNewObject(kind);
        ASSERT_TRUE(testhooks::htmlWindowExists());
        EXPECT_FALSE(testhooks::htmlWindowShown()) << "created, not loaded";
        creator->GetNewObject(kind);
        EXPECT_TRUE(testhooks::htmlWindowExists());
    });
}

TEST_F(FactoryTest, InstanceCreatesOnlyTheMissingRegistryObject) {
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        int before = testhooks::sharedInstanceCount();
        Long flags = OTA_GEN;
        creator->Instance(flags);
        EXPECT_EQ(testhooks::sharedInstanceCount(), before);

        // After the end no shared registry object exists; the error bit
        // makes one, a second call keeps it.
        std::make_shared<kefGlobal>()->TERMINATEkefGENERIC();
        ASSERT_EQ(testhooks::sharedInstanceCount(), 0);
        flags = OTA_GEN | OTA_WND;
        creator->Instance(flags);
        EXPECT_EQ(testhooks::sharedInstanceCount(), 0);
        flags = OTA_ERR;
        creator->Instance(flags);
        EXPECT_EQ(testhooks::sharedInstanceCount(), 1);
        flags = OTA_REG | OTA_GEN;
        creator->Instance(flags);
        EXPECT_EQ(testhooks::sharedInstanceCount(), 1);
    });
}

TEST_F(FactoryTest, SmallMembers) {
    onFreshThread([&] {
        auto creator = std::make_shared<kefCreator>();
        EXPECT_EQ(creator->LibVersion(), u"1.21.878");
        for (Text pa : {Text(u"x"), Text(u""), Text(u"errors")}) {
            EXPECT_EQ(creator->TestThis(pa), u"8234589159436");
        }
        for (Text pa : {Text(u"Error"), Text(u"ERROR")}) {
            try {
                creator->TestThis(pa);
                ADD_FAILURE() << "no error";
            } catch (const platform::Error& e) {
                EXPECT_EQ(e.number(), 11);
            }
        }
        creator->InstallExceptionHandler();
        auto shown = platform::win::ShownDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.text, u"installation of ExceptionFilters not supported");
        EXPECT_EQ(shown[0].request.style & 0xF, 0u) << "an OK button only";
    });
}

TEST_F(FactoryTest, CreatableByIdentifierAndCalledByName) {
    onFreshThread([&] {
        ObjectRef creator = com::CreateObject(u"vlkGen.kefCreator");
        EXPECT_TRUE(testhooks::started()) << "creating a factory starts the library";
        ObjectRef generic = com::invoke(creator, u"GetNewObject", com::VbMethod, {platform::Variant(Long(OTA_GEN))}).toObject();
        ASSERT_TRUE(generic);
        EXPECT_EQ(generic->typeName(), u"kefGeneric");
        EXPECT_EQ(com::invoke(creator, u"TestThis", com::VbMethod, {platform::Variant(u"x")}).toText(), u"8234589159436");

        ObjectRef global = com::applicationObject(u"vlkGen.kefGlobal");
        EXPECT_TRUE(com::sameObject(com::invoke(global, u"GenCreator", com::VbGet).toObject(),
                                    std::make_shared<kefGlobal>()->GenCreator()));
        EXPECT_TRUE(com::CreateObject(u"vlkGen.zofStruc"));
        EXPECT_TRUE(com::CreateObject(u"vlkGen.kefFiles"));
        for (const char16_t* hidden : {u"vlkGen.kefGeneric", u"vlkGen.kefControl", u"vlkGen.kefPrinter"}) {
            try {
                com::CreateObject(hidden);
                ADD_FAILURE() << "created " << platform::toUtf8(hidden);
            } catch (const platform::Error& e) {
                EXPECT_EQ(e.number(), 429);
            }
        }
    });
}

}  // namespace
}  // namespace gentest
