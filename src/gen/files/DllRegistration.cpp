#include "src/gen/files/DllRegistration.h"

#include "kefSysLL/kefSysLL.h"
#include "platform/base/errors/Error.h"
#include "platform/com/Factory.h"

namespace vlkGen {

// The object layer loads only component libraries of the library folders (a
// bare component name, or a file inside one of those folders): a path from
// anywhere else would run foreign code in the program.
bool CallDllRegistration(const platform::Text& libraryPath, bool unregister) {
    try {
        platform::Long result = platform::com::callLibraryEntry(
            platform::toUtf8(libraryPath), unregister ? "DllUnregisterServer" : "DllRegisterServer",
            [](platform::com::LibraryEntry entry) -> platform::Long { return CallProcByAddress(entry); });
        return result != 0;
    } catch (const platform::Error&) {
        return true;
    }
}

}  // namespace vlkGen
