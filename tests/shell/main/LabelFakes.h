#pragma once
// The label editor library's version object as the label tests register
// it under "vlkCellEd.vlkVersion": it answers the version they set.
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"

namespace JUX::test {

class FakeVersion : public platform::com::Object {
public:
    static inline std::string version = "2.5.0";
    const platform::com::DispatchTable* dispatchTable() const noexcept override {
        namespace com = platform::com;
        static const com::DispatchTable table = com::dispatchTableOf<FakeVersion>(
            u"vlkVersion", {{u"LibVersion", com::VbGet, [](FakeVersion&) { return platform::fromUtf8(version); }}});
        return &table;
    }
    // Registers the class; the library counts as installed.
    static void install(const std::string& installed = "2.5.0") {
        version = installed;
        platform::com::registerClass(u"vlkCellEd", u"vlkVersion",
                                     [] { return platform::ObjectRef(std::make_shared<FakeVersion>()); },
                                     platform::com::Instancing::Creatable);
        platform::com::setLibraryRegistered(u"vlkCellEd", true);
    }
};

}  // namespace JUX::test
