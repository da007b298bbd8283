#pragma once
// Module data that exists once per thread that uses a library (the
// apartment-threaded libraries keep their tables and shared instances this
// way). The data's constructor is the library's load-time procedure: it runs
// the first time a thread asks for the data, once per thread. The data of a
// thread ends with the thread, in reverse order of creation.
#include "platform/base/Api.h"

#include <memory>
#include <string_view>
#include <typeinfo>

PLATFORM_API_BEGIN

namespace platform::com {

// The untyped store behind threadModule<T>.
using ModuleCreate = std::shared_ptr<void> (*)();
void* threadModuleData(std::string_view library, const std::type_info& type, ModuleCreate create);

// This thread's instance of T for `library` (a component name), made on
// first use. Asking for the same library with another type raises 13.
template <class T>
T& threadModule(std::string_view library) {
    return *static_cast<T*>(threadModuleData(library, typeid(T), [] {
        return std::static_pointer_cast<void>(std::make_shared<T>());
    }));
}

// Whether this thread holds data for `library`.
bool hasThreadModule(std::string_view library) noexcept;

// Ends this thread's data for `library` early (the library's end procedure);
// the next request makes it anew.
void endThreadModule(std::string_view library);

}  // namespace platform::com

PLATFORM_API_END
