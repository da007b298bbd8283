#pragma once
// The skin kit's window subclassing: listeners (the generic library's
// ISubclass) receive chosen messages of the shell's own windows. The kit
// adds its own rules and error reports to the generic library's one
// dispatcher, so the kit's listeners and the library's clients share a
// window without overwriting each other's bookkeeping.
#include <memory>

#include "platform/base/Text.h"
#include "platform/win/Types.h"
#include "vlkGen/PlugIn.h"

namespace JUX {

using platform::Long;
using vlkGen::EMsgResponse;
using vlkGen::emrConsume;
using vlkGen::emrPostProcess;
using vlkGen::emrPreprocess;
using vlkGen::ISubclass;

namespace MSubclass {

// Numbers of the kit's subclassing errors, raised combined with the
// object-error base 0x80040000 and the source "<component>.WindowProc".
inline constexpr Long ErrCantSubclass = 13081;
inline constexpr Long ErrAlreadyHandled = 13082;
inline constexpr Long ErrInvalidWindow = 13083;
inline constexpr Long ErrExternalWindow = 13084;

// Registers the listener for the message of the window; the window is
// subclassed on its first attachment, whatever the generic library's NoHooks
// switch says. A listener already registered for the message reports 13082
// and changes nothing; a dead or foreign window reports 13083 or 13084, and
// a window that cannot be subclassed 13081.
void AttachMessage(const std::shared_ptr<ISubclass>& listener, Long hWnd, Long iMsg);
// Removes the listener; the window gets its own procedure back with its
// last attachment. A listener that is not registered changes nothing.
void DetachMessage(const std::shared_ptr<ISubclass>& listener, Long hWnd, Long iMsg);
// The previous procedure of the window in hand, called with these values.
platform::win::LRESULT CallOldWindowProc(Long hWnd, Long iMsg, platform::win::WPARAM wParam,
                                         platform::win::LPARAM lParam);
// The message being dispatched (the latest dispatch once it ended).
Long CurrentMessage();
// Whether the window belongs to this process.
bool IsWindowLocal(Long hWnd);
// Reports the error to the user at once; the reply retries the report or
// lets the caller go on.
void ErrRaise(Long number);

}  // namespace MSubclass

// The same operations as an object's methods.
class GSubclass {
public:
    void AttachMessage(const std::shared_ptr<ISubclass>& listener, Long hWnd, Long iMsg);
    void DetachMessage(const std::shared_ptr<ISubclass>& listener, Long hWnd, Long iMsg);
    Long CurrentMessage() const;
    platform::win::LRESULT CallOldWindowProc(Long hWnd, Long iMsg, platform::win::WPARAM wParam,
                                             platform::win::LPARAM lParam);
};

}  // namespace JUX
