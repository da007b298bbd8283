#pragma once
// OTA_USR: message boxes, dialogs, the HTML message window and the login prompt.
// Members that are not built yet keep their place and raise 9999.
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
    msgOk = 0,
    msgOkAbortRetry = msgAbort | msgRetry,
    msgOkAbortIgnore = msgAbort | msgIgnore,
    msgOkRetryIgnore = msgRetry | msgIgnore,
    msgOkAbortRetryIgnore = msgAbort | msgRetry | msgIgnore,
};

enum msgResults : Long { msgResultOk = 1, msgResultAbort = 3, msgResultRetry = 4, msgResultIgnore = 5, msgResultYes = 6, msgResultNo = 7 };

class VLKGEN_API kefUserInteraction : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefUserInteraction";

    kefUserInteraction();
    ~kefUserInteraction() override;

    // Shows the message and answers the user's choice (msgResults). A
    // scripted answer of the window core presses the button that gives it; a
    // box nobody answers takes its default, as a box whose time-out runs out
    // does. A context "name" or "name:answer" remembers a ticked answer
    // (machine settings, subkey "Messages") and returns it from then on.
    Long MessageBox(const Text& pMessage, Long pStyle = msgNormal, const Text& pTitle = {},
                    Long pTimeOut = 0, bool pTopMost = false, const Text& pTxtDefault = u"[-none-]",
                    const Text& pBeeps = {}, Long pHWnd = 0, const Text& pContext = {});
    // The same box for callers who want their variables back: pMessage gets
    // the prepared text, pHWnd the owner used, pContext the name alone.
    Long MessageBox(Text& pMessage, Long pStyle, const Text& pTitle, Long pTimeOut, bool pTopMost,
                    const Text& pTxtDefault, const Text& pBeeps, Long& pHWnd, Text& pContext);
    // Late bound: (pMessage, [pStyle], …, [pHWnd], [pContext]); pMessage,
    // pHWnd and pContext are written back.
    Variant MessageBox(Args args);
    // Unloads the shared window of collected messages; calls still waiting
    // in it return as unanswered.
    void CloseCollectingWindow();
    // Breaks pStr into lines of about pWidth characters, joined by
    // pDevider; a width of -1 picks one from the text's length and hands it
    // back. Lines end only at blanks, so a word longer than the width stays
    // whole.
    Text WordWrap(const Text& pStr, Long& pWidth, const Text& pDevider = u"@@");
    Text WordWrap(const Text& pStr);
    // Late bound: (pStr, [pWidth], [pDevider]); pWidth is written back.
    Variant WordWrap(Args args);
    // Shows the HTML text in the library's shared HTML window, not modal.
    void HTMLBox(const Text& pHTML, const Text& pTitle);
    Variant DialogOpen(Args args = {});
    Variant DialogSave(Args args = {});
    Variant DialogSelectFolder95(Args args = {});
    Variant DialogPrinter(Args args = {});
    Variant DialogFont(Args args = {});
    Variant DialogColor(Args args = {});
    Variant LogIn(Args args = {});
    Variant KeyPressed(Args args = {});
    Variant AboutInfo(Args args = {});
    Text ClassVersion() const;

    // The application data of the about box.
    Text AppMajor, AppMinor, AppRevision, AppTitle, Disclaimer;
    // The input field's text when the last box closed.
    Text LastTextEntered;
    // True: collected messages come as ordinary boxes.
    bool NoNonModal = false;
    // Kept for callers; the box takes its time-out from its argument.
    Long MessageBoxTimeOut = 0;

    Text typeName() const override { return Text(ClassName); }

private:
    Long showMessage(Text& message, Long style, const Text& title, Long timeOut, bool topMost,
                     const Text& txtDefault, const Text& beeps, Long& hwnd, Text& context);
    // Boxes of this object being prepared or shown; above 0 the object is busy.
    Long busy_ = 0;
};

}  // namespace vlkGen
