#pragma once
// The version object ("vlkCellEd.vlkVersion"): tells a creator that the
// label editor is installed and which version it has. The setting
// "inhibit BR start" refuses every creation; "EnforcedVersion" replaces the
// version it reports.
#include "platform/com/Events.h"
#include "vlkCellEd/Api.h"
#include "platform/com/ObjectSafety.h"

namespace vlkCellEd {

class VLKCELLED_API __vlkVersion {
public:
    virtual ~__vlkVersion();
    virtual void PleaseTerminate() {}
};

class VLKCELLED_API vlkVersion : public platform::com::Object, public platform::com::IObjectSafety {
public:
    static constexpr TextView ClassName = u"vlkVersion";

    // Raises 9999 without a description while "inhibit BR start" is on.
    vlkVersion();
    ~vlkVersion() override;

    // "EnforcedVersion" when set, else "major.minor.revision" of the library.
    Text LibVersion();

    // Supported options are always both bits; the enabled ones follow the
    // interface: 2 for the persistence interfaces, 1 for any other.
    Long GetInterfaceSafetyOptions(const platform::com::Guid* riid, Long& pdwSupportedOptions,
                                   Long& pdwEnabledOptions) override;
    // Accepts only a request that leaves exactly those options enabled.
    Long SetInterfaceSafetyOptions(const platform::com::Guid* riid, Long dwOptionSetMask,
                                   Long dwEnabledOptions) override;

    platform::com::EventSource<__vlkVersion>& events() { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    platform::com::EventSource<__vlkVersion> events_;
};

}  // namespace vlkCellEd
