#include "vlkCellEd/vlkVersion.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"

namespace vlkCellEd {

using namespace platform;
using com::Guid;

namespace {

// IPersistStorage, IPersistStream, IPersistPropertyBag: safe for untrusted
// data. IDispatch and every other interface: safe for untrusted callers.
constexpr TextView PersistenceInterfaces[] = {
    u"{0000010A-0000-0000-C000-000000000046}",
    u"{00000109-0000-0000-C000-000000000046}",
    u"{37D84F60-42CB-11CE-8135-00AA004BB851}",
};

constexpr Long RefusalNumber = 9999;

Long enabledOptionsFor(const Guid& riid) {
    const Text text = riid.toText();
    for (TextView persistence : PersistenceInterfaces) {
        if (text == persistence) {
            return INTERFACESAFE_FOR_UNTRUSTED_DATA;
        }
    }
    return INTERFACESAFE_FOR_UNTRUSTED_CALLER;
}

}  // namespace

IObjectSafety::~IObjectSafety() = default;
__vlkVersion::~__vlkVersion() = default;

vlkVersion::vlkVersion() {
    // The refusal reaches the creator as it is, with no text of its own:
    // the classic runtime's wording for a raise without one.
    if (GenRegistry()->ValueBoolean(u"inhibit BR start", false, vlk::kStdKeyPath)) {
        raise(RefusalNumber, Text(ClassName), u"Application-defined or object-defined error");
    }
}

vlkVersion::~vlkVersion() = default;

Text vlkVersion::LibVersion() {
    Text result;
    vlk::common::Operation op{ClassName, u"LibVersion", [this] { events_.raise(&__vlkVersion::PleaseTerminate); }};
    op.step([&] {
        result = GenRegistry()->Value(u"EnforcedVersion", Text(), vlk::kStdKeyPath);
        if (result.empty()) {
            result = LibraryVersionText();
        }
    });
    return result;
}

Long vlkVersion::GetInterfaceSafetyOptions(const Guid* riid, Long& pdwSupportedOptions, Long& pdwEnabledOptions) {
    pdwSupportedOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    if (riid) {
        pdwEnabledOptions = enabledOptionsFor(*riid);
    }
    return com::S_OK;
}

Long vlkVersion::SetInterfaceSafetyOptions(const Guid* riid, Long dwOptionSetMask, Long dwEnabledOptions) {
    if (!riid) {
        return com::S_OK;
    }
    // The options are fixed: only a request that asks for exactly them passes.
    return (dwOptionSetMask & dwEnabledOptions) == enabledOptionsFor(*riid) ? com::S_OK : com::E_FAIL;
}

const com::DispatchTable* vlkVersion::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = vlkVersion;
    static const DispatchTable table = dispatchTableOf<C>(ClassName, {
        {u"LibVersion", VbGet, [](C& c) { return c.LibVersion(); }},
    });
    return &table;
}

}  // namespace vlkCellEd
