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

constexpr Long RefusalNumber = 9999;

}  // namespace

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
    return com::scriptSafeGetOptions(riid, pdwSupportedOptions, pdwEnabledOptions);
}

Long vlkVersion::SetInterfaceSafetyOptions(const Guid* riid, Long dwOptionSetMask, Long dwEnabledOptions) {
    return com::scriptSafeSetOptions(riid, dwOptionSetMask, dwEnabledOptions);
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
