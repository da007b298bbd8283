/*
 * Shows message boxes and HTML notices. MessageBox turns the toolkit's style bits into Win32 flags
 * in three steps, icon, buttons and default button, and translates the answer back. HTMLBox
 * displays its text in one form that is kept in the shared module and used again by later calls.
 */
#include "vlkGen/kefUserInteraction.h"

#include "platform/win/Constants.h"
#include "platform/win/Dialogs.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ui/frmHTML.h"

namespace vlkGen {

kefUserInteraction::kefUserInteraction() = default;
kefUserInteraction::~kefUserInteraction() = default;

Text kefUserInteraction::ClassVersion() const { return Text(StdClassVersion); }

Long kefUserInteraction::MessageBox(const Text& pMessage, Long pStyle, const Text& pTitle, Long /*pTimeOut*/,
                                    bool pTopMost, const Text& /*pTxtDefault*/, const Text& /*pBeeps*/,
                                    Long pHWnd, const Text& /*pContext*/) {
    using namespace platform::win;
    // Indexed by the low three bits of pStyle; the mask keeps the index within the eight entries
    // even for a negative style. A style ending in 2 gives the exclamation icon, and 0 or 5 to 7
    // give none.
    static constexpr UINT Icons[] = {0, MB_ICONHAND, MB_ICONEXCLAMATION, MB_ICONQUESTION, MB_ICONASTERISK, 0, 0, 0};
    UINT style = Icons[pStyle & 7];
    // msgYesNo wins over msgRetry. With none of the three bits set no button flag is added, which
    // in Win32 means a single OK button.
    if (pStyle & msgYesNo) {
        style |= (pStyle & msgAbort) ? MB_YESNOCANCEL : MB_YESNO;
    } else if (pStyle & msgRetry) {
        style |= MB_RETRYCANCEL;
    } else if (pStyle & msgAbort) {
        style |= MB_OKCANCEL;
    }
    // The full pattern of msgDefaultRetryNo must be present, while the next test accepts any bit
    // of msgDefaultAbort. The stricter test comes first, so a style that meets both gets the
    // second button.
    if ((pStyle & msgDefaultRetryNo) == msgDefaultRetryNo) {
        style |= MB_DEFBUTTON2;
    } else if (pStyle & msgDefaultAbort) {
        // Cancel is the third button of MB_YESNOCANCEL but the second of MB_OKCANCEL and
        // MB_RETRYCANCEL.
        style |= (pStyle & msgYesNo) ? MB_DEFBUTTON3 : MB_DEFBUTTON2;
    }
    if (pTopMost) {
        style |= MB_TOPMOST;
    }
    // The qualified name is needed, since plain MessageBox would find this member function.
    int answer = platform::win::MessageBox(static_cast<HWND>(pHWnd), pMessage, pTitle, style);
    return answer == IDCANCEL ? msgResultAbort : answer;
}

void kefUserInteraction::HTMLBox(const Text& pHTML, const Text& pTitle) {
    GenModule& m = gen();
    // Made on first use only.
    if (!m.HTML) {
        m.HTML = std::make_shared<frmHTML>();
    }
    m.HTML->Display(pHTML, pTitle);
}

Variant kefUserInteraction::WordWrap(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogOpen(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogSave(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogSelectFolder95(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogPrinter(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogFont(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogColor(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
