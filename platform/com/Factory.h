#pragma once
// Creation by programmatic identifier "Library.Class" (case-insensitive).
// Classes are registered per component: a component library exports a
// registration entry that the factory calls when it first loads the library,
//
//   VLK_EXPORT void vlkRegisterClasses(platform::com::Registrar& r) {
//       r.add(u"clsClipArt", [] { return platform::ObjectRef(std::make_shared<clsClipArt>()); },
//             platform::com::Instancing::Creatable);
//   }
//
// and the program registers its own classes with registerClass. A library
// name is first turned into its component through the table of type-library
// names (vlkGFLLead is held by vlkGF001, ...); the component's file is
// lib<Component>.so, looked for without regard to case in the library
// folders and loaded once for the life of the process.
#include "platform/base/Api.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/com/Object.h"

PLATFORM_API_BEGIN

// Exported C entry points of a component library (the rest of a component
// is built with hidden symbols).
#define VLK_EXPORT extern "C" __attribute__((visibility("default")))

namespace platform::com {

// How clients may get a class's objects.
enum class Instancing : uint8_t {
    NotCreatable,  // the library hands its objects out itself; CreateObject raises 429
    Creatable,     // a new object per CreateObject
    Application,   // creatable, and applicationObject gives one shared instance per thread
};

using ClassFactory = ObjectRef (*)();

// Handed to a component's registration entry; records its classes under the
// component's name.
class Registrar {
public:
    explicit Registrar(TextView component) : component_(component) {}
    void add(TextView className, ClassFactory factory, Instancing instancing);

private:
    Text component_;
};

using RegistrationEntry = void (*)(Registrar&);
inline constexpr const char* RegistrationEntryName = "vlkRegisterClasses";

// CreateObject: a new object of the class. Raises 429 "ActiveX component
// can't create object" when the identifier is malformed, the library or class
// cannot be found, the library is switched off as unregistered, the class is
// not creatable, or its factory answers Nothing.
ObjectRef CreateObject(TextView progId);

// The same for an optional component: Nothing, without raising, when no
// registered component and no library folder holds the class; raises as
// CreateObject does for everything else. An error costs more than the
// answer where a missing component is asked for on every picture.
ObjectRef CreateObjectIfAvailable(TextView progId);

// The one instance per thread of a class registered as an application
// (global) object; made on first use. Raises 429 like CreateObject, and for
// classes that are not application objects.
ObjectRef applicationObject(TextView progId);

// Registers a class of the program (or of a test) under a library name;
// a second registration of the same class replaces the first.
void registerClass(TextView library, TextView className, ClassFactory factory, Instancing instancing);

#ifdef VLK_TESTING
// Test switch: an unregistered library (type-library or component name)
// creates nothing, as if its registration had been removed.
void setLibraryRegistered(TextView library, bool registered);
#endif  // VLK_TESTING

// The component that holds a type library's classes: the table's entry where
// a type-library name differs from its component, else the name itself.
Text componentOfLibrary(TextView library);

// Where component libraries are looked for, in order: the folder that
// VLK_LIBRARY_DIR names (tests load from the build tree), then the
// program's library folder (lib/ beside the program's bin/).
std::vector<std::filesystem::path> libraryFolders();

// The file of a component, matched without regard to case in the library
// folders; empty when there is none or the name could leave the folder.
std::filesystem::path findComponentLibrary(TextView component);

// Classic results of library entry points.
inline constexpr Long S_OK = 0;
inline constexpr Long E_FAIL = static_cast<Long>(0x80004005);

// Loads a component library, runs its exported entry point (a C function
// without arguments answering a 32-bit result, as DllRegisterServer and
// DllUnregisterServer do), unloads the library and answers the entry's
// result. `library` is a component name or a file in one of the library
// folders; anything else, or a file that fails to load, raises 48 "Error in
// loading DLL"; a library without the entry raises 453 "Can't find DLL entry
// point". `invoke`, when given, makes the call in place of a direct one (the
// generic library calls entries through its native helper).
using LibraryEntry = int32_t (*)();
Long callLibraryEntry(const std::filesystem::path& library, const char* entry,
                      Long (*invoke)(LibraryEntry) = nullptr);

}  // namespace platform::com

PLATFORM_API_END
