#pragma once
// The safety options an object declares to a script container. The port has
// no container for untrusted scripts; the interface keeps the answers the
// objects give (docs/vlkCellEd.md).
#include "platform/com/Guid.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

inline constexpr Long INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
inline constexpr Long INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;

class VLKCELLED_API IObjectSafety {
public:
    virtual ~IObjectSafety();
    // riid null: the interface is not named. Answer S_OK or E_FAIL.
    virtual Long GetInterfaceSafetyOptions(const platform::com::Guid* riid, Long& pdwSupportedOptions,
                                           Long& pdwEnabledOptions) = 0;
    virtual Long SetInterfaceSafetyOptions(const platform::com::Guid* riid, Long dwOptionSetMask,
                                           Long dwEnabledOptions) = 0;
};

}  // namespace vlkCellEd
