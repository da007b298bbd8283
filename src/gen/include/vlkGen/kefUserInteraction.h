#pragma once
// OTA_USR: message boxes, dialogs, the HTML message window and the login prompt.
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
    msgOk = 0,
    msgOkAbortRetry = msgAbort | msgRetry,
    msgOkAbortIgnore = msgAbort | msgIgnore,
    msgOkRetryIgnore = msgRetry | msgIgnore,
    msgOkAbortRetryIgnore = msgAbort | msgRetry | msgIgnore,
};

enum msgResults : Long { msgResultOk = 1, msgResultAbort = 3, msgResultRetry = 4, msgResultIgnore = 5, msgResultYes = 6, msgResultNo = 7 };

enum prndlgModes : Long { PrinterSetup = 0, PrintWithSelection = 1, PrintWithoutSelection = 2 };

// The font dialog's flags (the platform's CF_ values).
enum fntdlgFlags : Long {
    CF_SCREENFONTS = 0x1,
    CF_PRINTERFONTS = 0x2,
    CF_BOTH = 0x3,
    CF_SHOWHELP = 0x4,
    CF_ENABLEHOOK = 0x8,
    CF_ENABLETEMPLATE = 0x10,
    CF_ENABLETEMPLATEHANDLE = 0x20,
    CF_INITTOLOGFONTSTRUCT = 0x40,
    CF_USESTYLE = 0x80,
    CF_EFFECTS = 0x100,
    CF_APPLY = 0x200,
    CF_ANSIONLY = 0x400,
    CF_SCRIPTSONLY = 0x400,
    CF_NOVECTORFONTS = 0x800,
    CF_NOOEMFONTS = 0x800,
    CF_NOSIMULATIONS = 0x1000,
    CF_LIMITSIZE = 0x2000,
    CF_FIXEDPITCHONLY = 0x4000,
    CF_WYSIWYG = 0x8000,
    CF_FORCEFONTEXIST = 0x10000,
    CF_SCALABLEONLY = 0x20000,
    CF_TTONLY = 0x40000,
    CF_NOFACESEL = 0x80000,
    CF_NOSTYLESEL = 0x100000,
    CF_NOSIZESEL = 0x200000,
    CF_SELECTSCRIPT = 0x400000,
    CF_NOSCRIPTSEL = 0x800000,
    CF_NOVERTFONTS = 0x1000000,
};
inline constexpr Long DefaultFontDialogFlags =
    CF_BOTH | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FORCEFONTEXIST | CF_NOSCRIPTSEL;

class VLKGEN_API kefUserInteraction : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefUserInteraction";

    kefUserInteraction();
    ~kefUserInteraction() override;
    // The file dialogs of the library's file services; pIndex comes back
    // with the filter chosen. "" when cancelled.
    Text DialogOpen(Long phWndOwner, Long& pFError, const Text& pFilter, const Text& pIDir, const Text& pFileMask,
                    const Text& pTitle, Integer& pIndex, Long& pofnFlags);
    Text DialogSave(Long phWndOwner, Long& pFError, const Text& pFilter, const Text& pIDir, const Text& pFileMask,
                    const Text& pTitle, Integer& pIndex, Long& pofnFlags);
    // A file-system folder below the shell folder pStartFolderID.
    Text DialogSelectFolder95(Long phWndOwner, Long pStartFolderID, const Text& pTitle = {});
    // The print or print-setup dialog (prndlgModes) on the printer and
    // settings of a printer definition record, which comes back with the
    // choice. False when the user confirmed, true when cancelled or failed.
    bool DialogPrinter(Long phWndOwner, Long& phDC, Long& pMode, Integer& pMinLBoundPrintRange,
                       Integer& pMaxUBoundPrintRange, Integer& pLBoundPrintRange, Integer& pUBoundPrintRange,
                       Text& pbkPrtDevStruc);
    // pOwner has the properties HDC and hWnd; pSize in points, pStyle the
    // letters of "bisu". True when confirmed.
    bool DialogFont(const platform::ObjectRef& pOwner, Text& pFont, Long& pSize, Text& pStyle, Long& pColor,
                    Long pFlags = DefaultFontDialogFlags);
    // With the machine's 16 saved custom colours. True when confirmed.
    bool DialogColor(Long phWndOwner, Long& CurrColor);
    // The common dialogs are also late bound (their Args forms below): the
    // by-reference arguments come back through args.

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
    // Shows a notice in the library's shared HTML window: an "http://"
    // address is navigated to, a text holding "<HTML>" is written as the
    // page, anything else becomes a page around the text. An empty pHTML
    // hides the window. pTitle empty: the page's title, handed back.
    // Positions in twips; -1 leaves them.
    void HTMLBox2(const Text& pHTML, Text& pTitle, Long iLeft = -1, Long iTop = -1, Long iWidth = -1,
                  Long iHeight = -1, bool iModal = false);
    void HTMLBox(const Text& pHTML, const Text& pTitle = {});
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
    // The input field's text when the last box closed.
    Text LastTextEntered;
    // True: collected messages come as ordinary boxes.
    bool NoNonModal = false;
    // Kept for callers; the box takes its time-out from its argument.
    Long MessageBoxTimeOut = 0;

    Text typeName() const override { return Text(ClassName); }

#ifdef VLK_TESTING
    // Marks a login prompt of this object as open on another thread (0:
    // ended), as only a second interface thread could.
    void markLoginElsewhere(std::uint32_t thread) noexcept {
        loginThread_ = thread;
        loginBusy_ = thread != 0;
    }
#endif

private:
    Long showMessage(Text& message, Long style, const Text& title, Long timeOut, bool topMost,
                     const Text& txtDefault, const Text& beeps, Long& hwnd, Text& context);
    // Boxes of this object being prepared or shown; above 0 the object is busy.
    Long busy_ = 0;
    // Set while a login prompt of this object is open, by the thread whose
    // stack holds it.
    std::atomic<bool> loginBusy_{false};
    std::atomic<std::uint32_t> loginThread_{0};
};

}  // namespace vlkGen
