/*
 * Checks how an identifier of the form library.class leads to an object, and how component files
 * and their entry points are found. Most tests load the vlkComTest library and use its classes
 * through interfaces, by name or through events; others register classes directly in the test
 * program. Environment variables and the registered state of a library are shared by the whole
 * process, so tests that change them put them back before they end. Failures are compared by error
 * number, most often 429.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "tests/platform/com/ComTestLibrary.h"
#include "tests/support/ErrorNumber.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace platform;
using namespace platform::com;
namespace fs = std::filesystem;

TEST(FactoryTest, CreatesAClassOfAComponentLibraryByIdentifier) {
    ObjectRef object = CreateObject(u"vlkComTest.Greeter");
    ASSERT_TRUE(object);
    // Early-bound through the library's interfaces ...
    auto greeter = queryInterface<comtest::IGreeter>(object);
    ASSERT_TRUE(greeter);
    EXPECT_EQ(greeter->Greet(u"Ada"), u"Hello, Ada");
    // One greeting has been given so far. The late-bound greeting below takes the count to 2,
    // which shows that both ways of calling reach the same object.
    EXPECT_EQ(queryInterface<comtest::ICounter>(greeter)->Count(), 1);
    // Asking for an interface the object does not implement raises error 13; it does not give back
    // an empty reference.
    EXPECT_EQ(errorOf([&] { queryInterface<comtest::IUnrelated>(object); }), 13);
    // ... and late-bound by name.
    EXPECT_EQ(invoke(object, u"greet", VbMethod, {Variant(u"Bob")}).toText(), u"Hello, Bob");
    EXPECT_EQ(invoke(object, u"Count", VbGet).toLong(), 2);
    EXPECT_EQ(object->typeName(), u"Greeter");
    // Every call makes a new object.
    EXPECT_FALSE(sameObject(object, CreateObject(u"VLKCOMTEST.GREETER")));
}

class Listener : public comtest::GreeterEvents {
public:
    void Greeting(const Text& name, bool& Cancel) override {
        heard += name;
        // An earlier sink's Cancel is kept. With a plain assignment, a later listener that does
        // not object would clear it.
        Cancel = Cancel || name == u"Mallory";
    }
    Text heard;
};

TEST(FactoryTest, EventsOfAClassInAComponentLibrary) {
    auto greeter = queryInterface<comtest::IGreeter>(CreateObject(u"vlkComTest.Greeter"));
    auto first = std::make_shared<Listener>();
    auto second = std::make_shared<Listener>();
    greeter->events().connect(first);
    greeter->events().connect(second);
    // The first listener cancels, yet the second is still called, so both have heard "Mallory"
    // before "Eve" is added.
    EXPECT_EQ(greeter->Greet(u"Mallory"), u"");
    EXPECT_EQ(greeter->Greet(u"Eve"), u"Hello, Eve");
    EXPECT_EQ(first->heard, u"MalloryEve");
    EXPECT_EQ(second->heard, u"MalloryEve");
}

TEST(FactoryTest, IdentifiersThatCreateNothingRaise429) {
    const char16_t* cases[] = {
        /*0 unknown class        */ u"vlkComTest.NoSuchClass",
        /*1 unknown library      */ u"vlkNoSuchLibrary.Greeter",
        /*2 no class part        */ u"vlkComTest",
        /*3 empty class          */ u"vlkComTest.",
        /*4 empty library        */ u".Greeter",
        /*5 path in the library  */ u"../lib/vlkComTest.Greeter",
        /*6 slash in the library */ u"lib/vlkComTest.Greeter",
        /*7 not creatable        */ u"vlkComTest.Internal",
        /*8 out-of-process server*/ u"vlkWayglass.vlkJUXCMD",
        /*9 empty                */ u"",
    };
    // The program that serves the out-of-process library is not there.
    const auto nowhere = makeTempFolder("factory-nowhere");
    const char* runtime = ::getenv("VLK_RUNTIME_DIR");
    const char* programs = ::getenv("VLK_PROGRAM_DIR");
    // The values are copied before setenv runs, because changing the environment may invalidate
    // what getenv returned. The pointers themselves serve later only to tell whether a variable
    // was set.
    const std::string savedRuntime = runtime ? runtime : "", savedPrograms = programs ? programs : "";
    ::setenv("VLK_RUNTIME_DIR", nowhere.c_str(), 1);
    ::setenv("VLK_PROGRAM_DIR", nowhere.c_str(), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        try {
            CreateObject(cases[i]);
            ADD_FAILURE() << "case " << i << ": created";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), 429) << "case " << i;
            EXPECT_EQ(e.description(), u"ActiveX component can't create object") << "case " << i;
        }
    }
    // A variable that was not set before is removed again, since an empty value is not the same as
    // none.
    if (runtime) ::setenv("VLK_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else ::unsetenv("VLK_RUNTIME_DIR");
    if (programs) ::setenv("VLK_PROGRAM_DIR", savedPrograms.c_str(), 1);
    else ::unsetenv("VLK_PROGRAM_DIR");
    removeTempFolder(nowhere);
}

TEST(FactoryTest, AnUnregisteredLibraryCreatesNothing) {
    // The switch holds for the library whatever the case of its name: it is turned off here in
    // capitals and takes effect for the usual spelling.
    setLibraryRegistered(u"VLKCOMTEST", false);
    EXPECT_EQ(errorOf([] { CreateObject(u"vlkComTest.Greeter"); }), 429);
    // Must run before the test ends, or later tests in the same process could not create the
    // library's classes. EXPECT_EQ above does not leave the test when it fails, so this line is
    // still reached.
    setLibraryRegistered(u"vlkComTest", true);
    EXPECT_TRUE(CreateObject(u"vlkComTest.Greeter"));
}

TEST(FactoryTest, AnOptionalComponentThatIsMissingGivesNothing) {
    // An absent library and an absent class in a present library both give an empty reference.
    EXPECT_FALSE(CreateObjectIfAvailable(u"vlkNoSuchLibrary.Greeter"));
    EXPECT_FALSE(CreateObjectIfAvailable(u"vlkComTest.NoSuchClass"));
    EXPECT_TRUE(CreateObjectIfAvailable(u"vlkComTest.Greeter"));
    // What is not a missing class raises as CreateObject does.
    for (const char16_t* id : {u"vlkComTest", u"../lib/vlkComTest.Greeter", u"vlkComTest.Internal"})
        EXPECT_EQ(errorOf([&] { CreateObjectIfAvailable(id); }), 429) << toUtf8(id);
    // An unregistered library does not count as a missing one, so even the optional form raises
    // 429.
    setLibraryRegistered(u"vlkComTest", false);
    EXPECT_EQ(errorOf([] { CreateObjectIfAvailable(u"vlkComTest.Greeter"); }), 429);
    setLibraryRegistered(u"vlkComTest", true);
}

// A component found in no library folder is looked for again once one
// holds it, however soon after.
TEST(FactoryTest, AComponentMissingIsFoundOnceItsFileIsThere) {
    // Looked up while VLK_LIBRARY_DIR still has its old value, because this file is the source of
    // the copy made below.
    const fs::path library = findComponentLibrary(u"vlkComTest");
    ASSERT_FALSE(library.empty());
    const fs::path folder = makeTempFolder("factory-late");
    ASSERT_FALSE(folder.empty());
    const char* dir = ::getenv("VLK_LIBRARY_DIR");
    const std::string saved = dir ? dir : "";
    ::setenv("VLK_LIBRARY_DIR", folder.c_str(), 1);
    EXPECT_EQ(errorOf([] { CreateObject(u"vlkComTestLate.Greeter"); }), 429);
    // The second miss follows at once, and so does the successful call after the copy. A
    // remembered failure that outlived the copy would make that last call fail.
    EXPECT_EQ(errorOf([] { CreateObject(u"vlkComTestLate.Greeter"); }), 429);
    // The component's name comes from the file name between "lib" and ".so", so the same code
    // answers here as vlkComTestLate, with its class names unchanged.
    fs::copy_file(library, folder / "libvlkComTestLate.so");
    EXPECT_TRUE(CreateObject(u"vlkComTestLate.Greeter"));
    if (dir) ::setenv("VLK_LIBRARY_DIR", saved.c_str(), 1);
    else ::unsetenv("VLK_LIBRARY_DIR");
    removeTempFolder(folder);
}

TEST(FactoryTest, ApplicationObjectsAreSharedPerThread) {
    ObjectRef mine = applicationObject(u"vlkComTest.Settings");
    EXPECT_TRUE(sameObject(mine, applicationObject(u"VLKCOMTEST.settings")));
    ObjectRef theirs;
    // The join comes before theirs is read, so the two threads never touch it at once. The
    // reference keeps the object alive after its thread has ended, so it can still be compared.
    std::thread([&] { theirs = applicationObject(u"vlkComTest.Settings"); }).join();
    ASSERT_TRUE(theirs);
    EXPECT_FALSE(sameObject(mine, theirs));
    // An application class is creatable as well; other classes are no
    // application objects.
    EXPECT_FALSE(sameObject(mine, CreateObject(u"vlkComTest.Settings")));
    EXPECT_EQ(errorOf([] { applicationObject(u"vlkComTest.Greeter"); }), 429);
}

// Needs no members: the tests ask only whether it was created and whether two references name the
// same object.
class Filter : public Object {};

TEST(FactoryTest, TypeLibraryNamesLeadToTheirComponents) {
    struct Case {
        const char16_t* library;
        const char16_t* component;
    };
    // Some libraries have a component of another name, found in any case, while vlkCellEd and
    // vlkLngDE are answered unchanged.
    Case cases[] = {
        {u"vlkGFLLead", u"vlkGF001"},    {u"VLKGFLLEAD", u"vlkGF001"},   {u"vlkClipArt", u"vlkClprt"},
        {u"vlkResources", u"vlkR0000"}, {u"vlkWayglass", u"JUX"},       {u"vlkCellEd", u"vlkCellEd"},
        {u"vlkLngDE", u"vlkLngDE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(componentOfLibrary(c.library), c.component) << toUtf8(c.library);
    }
    // A class registered by its type-library name is found by the
    // component's name too: both name the same component.
    registerClass(u"vlkGFLLead", u"kefGFLead", [] { return ObjectRef(std::make_shared<Filter>()); },
                  Instancing::Creatable);
    // Registered under vlkGFLLead, the class is reached by that name and by vlkGF001, each in a
    // different case from the registration.
    EXPECT_TRUE(CreateObject(u"vlkgfllead.KEFGFLEAD"));
    EXPECT_TRUE(CreateObject(u"vlkGF001.kefGFLead"));
    registerClass(u"vlkGFLLead", u"kefGlobal", [] { return ObjectRef(std::make_shared<Filter>()); },
                  Instancing::Application);
    // If the two names were kept apart, each would get its own application object and the
    // references would differ.
    EXPECT_TRUE(sameObject(applicationObject(u"vlkGFLLead.kefGlobal"), applicationObject(u"vlkgf001.KEFGLOBAL")));
    // The out-of-process command object is served once the program registers it.
    registerClass(u"vlkWayglass", u"vlkTestCMD", [] { return ObjectRef(std::make_shared<Filter>()); },
                  Instancing::Creatable);
    EXPECT_TRUE(CreateObject(u"vlkWayglass.vlkTestCMD"));
}

TEST(FactoryTest, ComponentFilesAreFoundWithoutRegardToCase) {
    const char* dir = std::getenv("VLK_LIBRARY_DIR");
    // Stops the test here, since building a path from a null pointer below would be undefined. The
    // check for an empty list guards front() in the same way.
    ASSERT_TRUE(dir) << "run through ctest";
    std::vector<fs::path> folders = libraryFolders();
    ASSERT_FALSE(folders.empty());
    // The folder is listed in canonical form, with links and dots resolved, so the variable's
    // value must be resolved before comparing.
    EXPECT_EQ(folders.front(), fs::canonical(dir));

    fs::path file = findComponentLibrary(u"VLKCOMTEST");
    // The name keeps the spelling it has on disk, although it was asked for in capitals.
    EXPECT_EQ(file.filename(), "libvlkComTest.so");
    EXPECT_EQ(findComponentLibrary(u"vlkComTest"), file);
    // Names with path parts or a space, and the empty name, give an empty path and raise nothing.
    for (const char16_t* unsafe : {u"../lib/vlkComTest", u"vlkComTest/..", u"", u"vlk ComTest"}) {
        EXPECT_TRUE(findComponentLibrary(unsafe).empty()) << toUtf8(unsafe);
    }
}

TEST(FactoryTest, LibraryEntryPointsAnswerTheClassicResults) {
    fs::path file = findComponentLibrary(u"vlkComTest");
    ASSERT_FALSE(file.empty());
    struct Case {
        fs::path library;
        const char* entry;
        Long result;  // the entry's answer, or the error raised
        bool raises;
    };
    // The library may be given as a bare name, a file name or a full path inside a library folder.
    // A path outside the folders raises the same 48 as a library that does not exist, while a
    // missing entry in a library that was found raises 453.
    Case cases[] = {
        /*0 succeeds             */ {"vlkComTest", "DllRegisterServer", S_OK, false},
        /*1 reports a failure    */ {"libvlkComTest.so", "DllUnregisterServer", E_FAIL, false},
        /*2 full path            */ {file, "DllRegisterServer", S_OK, false},
        /*3 no such entry        */ {"vlkComTest", "DllCanUnloadNow", 453, true},
        /*4 no such library      */ {"vlkNoSuchLibrary", "DllRegisterServer", 48, true},
        /*5 outside the folders  */ {"/usr/lib/libvlkComTest.so", "DllRegisterServer", 48, true},
        /*6 climbing out         */ {file.parent_path() / ".." / "lib" / ".." / "libvlkComTest.so", "DllRegisterServer", 48, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Long got = 0;
        // Kept apart from got, which holds either the returned value or the error number. Case 1
        // returns E_FAIL with raised still false; case 3 ends with raised true and got 453.
        bool raised = false;
        try {
            got = callLibraryEntry(c.library, c.entry);
        } catch (const Error& e) {
            raised = true;
            got = e.number();
        }
        EXPECT_EQ(raised, c.raises) << "case " << i;
        EXPECT_EQ(got, c.result) << "case " << i;
    }
}

}  // namespace
