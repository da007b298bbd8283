#pragma once
// OTA_USR: message boxes, dialogs, the HTML message window and the login prompt.
// Members that are not built yet keep their place and raise 9999.
#include <atomic>
#include <cstdint>

#include "vlkGen/Api.h"

namespace vlkGen {

// Style bits of MessageBox: an icon number in the low three bits, then the
// button and default-button bits.
enum msgStyles : Long {
    msgNormal = 0,
    msgCritical = 1,
    msgWarning = 2,
    msgQuestion = 3,
    msgInfo = 4,
    msgAbort = 0x8,
    msgRetry = 0x10,
    msgIgnore = 0x20,
    msgYesNo = 0x40,
    msgDefaultOkYesIgnore = 0x80,
    msgDefaultAbort = 0x100,
    msgDefaultRetryNo = 0x180,
    msgIncemental = 0x200,
    msgSaveUserInput = 0x400,
};

enum msgResults : Long { msgResultOk = 1, msgResultAbort = 3, msgResultRetry = 4, msgResultIgnore = 5, msgResultYes = 6, msgResultNo = 7 };

class VLKGEN_API kefUserInteraction : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefUserInteraction";

    kefUserInteraction();
    ~kefUserInteraction() override;

    // Shows the message and answers the user's choice (msgResults). The
    // window core's user answers it; a box nobody answers takes its default,
    // as a box whose time-out runs out does.
    Long MessageBox(const Text& pMessage, Long pStyle = msgNormal, const Text& pTitle = {},
                    Long pTimeOut = 0, bool pTopMost = false, const Text& pTxtDefault = u"[-none-]",
                    const Text& pBeeps = {}, Long pHWnd = 0, const Text& pContext = {});
    Variant WordWrap(Args args = {});
    // Shows the HTML text in the library's shared HTML window, not modal.
    void HTMLBox(const Text& pHTML, const Text& pTitle);
    Variant DialogOpen(Args args = {});
    Variant DialogSave(Args args = {});
    Variant DialogSelectFolder95(Args args = {});
    Variant DialogPrinter(Args args = {});
    Variant DialogFont(Args args = {});
    Variant DialogColor(Args args = {});
    // Asks for a user name and a password in the login prompt. An empty
    // bkUser starts as the last user of the login context. True when the
    // user confirmed with a password: both fields then come back in bkUser
    // and bkPasswd, else they stay. The user (never the password) is kept
    // as the context's last user either way. Errors are ignored.
    bool LogIn(const Text& pTitle, Text& bkUser, Text& bkPasswd, const Text& pLoginContext = {});
    // True while the key (a VK_ code) is down. The state is the program's
    // own: only input that reached this process moves it.
    bool KeyPressed(Long pVK) const;
    // Never built: always raises 9999.
    [[noreturn]] void AboutInfo(const Text& pAppTitle = {});
    Text ClassVersion() const;

    // Plain stored values: nothing in the library reads them.
    Text Creator;
    // The application data of the about box.
    Text AppMajor, AppMinor, AppRevision, AppTitle, Disclaimer;

    Text typeName() const override { return Text(ClassName); }

private:
    // Set while a login prompt of this object is open, by the thread whose
    // stack holds it.
    std::atomic<bool> loginBusy_{false};
    std::atomic<std::uint32_t> loginThread_{0};
};

}  // namespace vlkGen
