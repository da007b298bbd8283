#pragma once
// The window subclassing service for other components (a global class): a
// client that implements ISubclass registers for one message of one window
// and receives it in its WindowProc; CallOldWindowProc passes a message on
// to the window's own procedure.
#include <memory>
#include <typeinfo>

#include "platform/com/Events.h"
#include "platform/win/Types.h"
#include "vlkGen/Api.h"
#include "vlkGen/PlugIn.h"

namespace vlkGen {

// Events of kefSubclass; none of its members raises one.
class VLKGEN_API __kefSubclass {
public:
    virtual ~__kefSubclass() = default;
    virtual void PleaseTerminate() {}
};

class VLKGEN_API kefSubclass : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefSubclass";

    kefSubclass();
    ~kefSubclass() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // Raises 0x80040000 + 13083 for no window and + 13084 for a window of
    // another process; does nothing while the library's NoHooks switch is on,
    // unless evenWithoutHooks (callers outside the library whose windows must
    // always be subclassed).
    void AttachMessage(const std::shared_ptr<ISubclass>& iwp, Long hWnd, Long iMsg, bool evenWithoutHooks = false);
    void DetachMessage(const std::shared_ptr<ISubclass>& iwp, Long hWnd, Long iMsg);
    // Whether iwp holds a place in the message's list of the window.
    bool IsAttached(const std::shared_ptr<ISubclass>& iwp, Long hWnd, Long iMsg) const;
    // Whether the window belongs to this process.
    static bool IsWindowLocal(Long hWnd);
    // The message this thread dispatched last.
    Long CurrentMessage() const;
    // The old procedure of the message dispatched last, called with these
    // values; 0 before any dispatch.
    platform::win::LRESULT CallOldWindowProc(Long hWnd, Long iMsg, platform::win::WPARAM wParam,
                                             platform::win::LPARAM lParam);
    // The answer the dispatch held when it called the client now running:
    // the previous procedure's when it ran first, else the earlier client's.
    platform::win::LRESULT CurrentAnswer() const;

    // The table that names objects in window properties by number, weakly,
    // as the client lists do: RegisterObject's number (0 for Nothing) finds
    // the object while it lives and Nothing after it ended.
    static Long ObjectNumber(const std::shared_ptr<void>& object, const std::type_info& type);
    static std::shared_ptr<void> NumberedObject(Long number, const std::type_info& type);

    platform::com::EventSource<__kefSubclass>& events() { return events_; }

    // By name, a client is any object that implements ISubclass (else error
    // 13); wParam and lParam are 32-bit numbers and the answer is cut to one.
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    platform::com::EventSource<__kefSubclass> events_;
};

}  // namespace vlkGen
