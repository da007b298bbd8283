#pragma once
// The safety options an object declares to a script container, and the
// answers of an object that is safe for untrusted callers on IDispatch and
// every other interface and safe for untrusted data on the persistence
// interfaces. The options are fixed: a request passes only when it asks for
// exactly them. Interfaces are compared by their registry text.
#include "platform/base/Api.h"

#include "platform/com/Factory.h"
#include "platform/com/Guid.h"

PLATFORM_API_BEGIN

namespace platform::com {

inline constexpr Long INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
inline constexpr Long INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;
// The answer for an interface the object does not declare itself safe on.
inline constexpr Long E_NOINTERFACE = static_cast<Long>(0x80004002);

class IObjectSafety {
public:
    virtual ~IObjectSafety() = default;
    // riid null: the interface is not named. Answer S_OK or E_FAIL.
    virtual Long GetInterfaceSafetyOptions(const Guid* riid, Long& pdwSupportedOptions, Long& pdwEnabledOptions) = 0;
    virtual Long SetInterfaceSafetyOptions(const Guid* riid, Long dwOptionSetMask, Long dwEnabledOptions) = 0;
};

// IPersistStorage, IPersistStream, IPersistPropertyBag: untrusted data;
// IDispatch and every other interface: untrusted callers.
inline Long scriptSafeEnabledOptions(const Guid& riid) {
    const Text text = riid.toText();
    for (TextView persistence : {TextView(u"{0000010A-0000-0000-C000-000000000046}"),
                                 TextView(u"{00000109-0000-0000-C000-000000000046}"),
                                 TextView(u"{37D84F60-42CB-11CE-8135-00AA004BB851}")}) {
        if (text == persistence) return INTERFACESAFE_FOR_UNTRUSTED_DATA;
    }
    return INTERFACESAFE_FOR_UNTRUSTED_CALLER;
}

inline Long scriptSafeGetOptions(const Guid* riid, Long& supported, Long& enabled) {
    supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    if (riid) enabled = scriptSafeEnabledOptions(*riid);
    return S_OK;
}

inline Long scriptSafeSetOptions(const Guid* riid, Long mask, Long enabled) {
    if (!riid) return S_OK;
    return (mask & enabled) == scriptSafeEnabledOptions(*riid) ? S_OK : E_FAIL;
}

}  // namespace platform::com

PLATFORM_API_END
