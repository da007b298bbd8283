#include "vlkGen/kefUserInteraction.h"

#include <cmath>
#include <memory>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/win/Constants.h"
#include "platform/win/dialogs/Dialogs.h"
#include "platform/win/messages/Message.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ports/Language.h"
#include "src/gen/ports/SharedObjects.h"
#include "src/gen/ui/UiForms.h"
#include "src/gen/ui/interaction/MessageText.h"
#include "src/gen/ui/interaction/MessageWindow.h"
#include "src/gen/ui/interaction/frmHTML.h"
#include "src/gen/ui/interaction/frmMessageIncremental.h"
#include "src/gen/ui/windows/PointerScope.h"
#include "vlkGen/kefRegistry.h"
#include "vlkGen/kefWindow.h"

namespace vlkGen {

kefUserInteraction::kefUserInteraction() = default;
kefUserInteraction::~kefUserInteraction() = default;

Text kefUserInteraction::ClassVersion() const { return Text(StdClassVersion); }

namespace {

namespace forms = platform::forms;
namespace win = platform::win;

constexpr char16_t MessagesKey[] = u"Messages";

std::shared_ptr<kefRegistry> machineSettings() {
    return RegistryOrNew();
}

std::shared_ptr<kefWindow> windowHelpers() { return WindowOrNew(); }

// The answer word of an unattended box: a scripted or interactive answer
// through the window core, which records the box either way.
Text answerThroughCore(const MessageWindow& window, Long owner) {
    win::DialogRequest request = window.scriptRecord();
    request.owner = static_cast<win::HWND>(owner);
    const win::DialogAnswer answer = win::ShowDialog(request);
    Text word = detail::answerWordForResult(answer.result, window.request().style);
    if (word.empty())
        platform::raise(platform::err::InvalidProcedureCall, u"kefUserInteraction.MessageBox",
                        u"The answer is not one of the message box's buttons");
    return word;
}

// Adds the message to the shared window and waits for its own answer.
Text collectMessage(const MessageRequest& request, Long owner, Text& input, bool& ticked) {
    UiForms& m = uiForms();
    if (!m.MessageIncremental) m.MessageIncremental = std::make_shared<frmMessageIncremental>();
    const std::shared_ptr<frmMessageIncremental> window = m.MessageIncremental;
    window->Prepare(request);
    window->PlaceLists();
    if (owner != 0) {
        window->StartUpPosition(forms::vbStartUpManual);
        windowHelpers()->CenterForm(static_cast<Long>(window->hWnd()), owner);
    }
    window->Show(forms::vbModeless);
    forms::Control& typed = window->control(u"cmbUserInput");
    if (typed.showing() && typed.hWnd()) typed.SetFocus();
    const Long number = window->AddMsg(request.text);
    if (win::PendingUserActions(window->Name()) > 0) {
        struct Wait {
            frmMessageIncremental* w;
            explicit Wait(frmMessageIncremental* window) : w(window) { win::BeginModalWindow(w); }
            ~Wait() { win::EndModalWindow(w); }
        } wait(window.get());
        // Closing the window strands the call: it returns unanswered.
        win::RunModalLoop([&] { return !window->loaded() || window->answered(number); });
    } else {
        window->answerMessage(number, answerThroughCore(*window, owner));
    }
    if (!window->loaded()) return {};
    input = window->inputText();
    ticked = window->checkTicked();
    return window->takeAnswer(number);
}

}  // namespace

Long kefUserInteraction::MessageBox(const Text& pMessage, Long pStyle, const Text& pTitle, Long pTimeOut,
                                    bool pTopMost, const Text& pTxtDefault, const Text& pBeeps, Long pHWnd,
                                    const Text& pContext) {
    Text message = pMessage;
    Long hwnd = pHWnd;
    Text context = pContext;
    return showMessage(message, pStyle, pTitle, pTimeOut, pTopMost, pTxtDefault, pBeeps, hwnd, context);
}

Long kefUserInteraction::MessageBox(Text& pMessage, Long pStyle, const Text& pTitle, Long pTimeOut, bool pTopMost,
                                    const Text& pTxtDefault, const Text& pBeeps, Long& pHWnd, Text& pContext) {
    return showMessage(pMessage, pStyle, pTitle, pTimeOut, pTopMost, pTxtDefault, pBeeps, pHWnd, pContext);
}

Variant kefUserInteraction::MessageBox(Args args) {
    if (args.empty()) platform::raise(449);
    auto given = [&](size_t i) { return args.size() > i && !args[i].isMissing(); };
    Text message = args[0].toText();
    const Long style = given(1) ? args[1].toLong() : msgNormal;
    const Text title = given(2) ? args[2].toText() : Text();
    const Long timeOut = given(3) ? args[3].toLong() : 0;
    const bool topMost = given(4) && args[4].toBool();
    const Text txtDefault = given(5) ? args[5].toText() : Text(u"[-none-]");
    const Text beeps = given(6) ? args[6].toText() : Text();
    Long hwnd = given(7) ? args[7].toLong() : 0;
    Text context = given(8) ? args[8].toText() : Text();
    const Long result = showMessage(message, style, title, timeOut, topMost, txtDefault, beeps, hwnd, context);
    args[0] = Variant(message);
    if (given(7)) args[7] = Variant(hwnd);
    if (given(8)) args[8] = Variant(context);
    return Variant(result);
}

Long kefUserInteraction::showMessage(Text& message, Long style, const Text& title, Long timeOut, bool topMost,
                                     const Text& txtDefault, const Text& beeps, Long& hwnd, Text& context) {
    SharedLanguage();
    const bool collected = (style & msgIncemental) && !NoNonModal;
    // Everything runs on the one interface thread, so a box of this object
    // that is busy already is the one whose wait called us: waiting for it
    // would never end, so the new box shows at once.
    struct Busy {
        Long* depth;
        ~Busy() {
            if (depth) --*depth;
        }
    } busy{collected ? nullptr : &busy_};
    if (busy.depth) ++busy_;

    Long result = 0;
    Long expected = 0;
    std::shared_ptr<kefRegistry> settings;
    if (!context.empty()) {
        const detail::MessageContextParts parts = detail::splitMessageContext(context);
        context = parts.name;
        expected = parts.expected;
        settings = machineSettings();
        result = static_cast<Long>(std::nearbyint(settings->GetMyValueDBL(u"Standard:" + parts.name, MessagesKey)));
        if (settings->GetMyValueBoolean(u"Inhibit:" + parts.name, MessagesKey)) return result;
    }
    if (hwnd == 0) hwnd = LookupGenericHWnd(u"MainWindow");
    if (!beeps.empty()) PlayBeepSequence(beeps);

    MessageRequest request;
    request.text = detail::prepareMessageText(message);
    request.message = message;
    request.style = style;
    request.title = title;
    request.timeOut = timeOut;
    request.topMost = topMost;
    request.txtDefault = txtDefault;
    request.showCheck = !context.empty();
    message = request.text;

    PointerScope pointer;
    Text word, input;
    bool ticked = false;
    if (collected) {
        word = collectMessage(request, hwnd, input, ticked);
    } else {
        auto box = std::make_shared<frmMessage>();
        struct Unload {
            frmMessage& b;
            ~Unload() {
                try {
                    if (b.loaded()) b.Unload();
                } catch (...) {  // the box goes anyway
                }
            }
        } unload{*box};
        box->Prepare(request);
        if (hwnd != 0) {
            box->StartUpPosition(forms::vbStartUpManual);
            windowHelpers()->CenterForm(static_cast<Long>(box->hWnd()), hwnd);
        }
        if (win::PendingUserActions(box->Name()) > 0) {
            box->Show(forms::vbModal);
        } else {
            box->press(answerThroughCore(*box, hwnd));
        }
        word = box->answer();
        if (box->loaded()) {
            input = box->inputText();
            ticked = box->checkTicked();
        }
    }
    LastTextEntered = input;
    result = detail::messageResult(word, style, result);
    if (settings && ticked && (expected == -1 || expected == result)) {
        // Without the machine write right nothing is stored and the box asks
        // again next time. The answer goes first and the mark only once the
        // answer reads back, so a failed write never leaves a mark that
        // answers for the box with a stale or missing answer.
        try {
            settings->SetMyValue(u"Standard:" + context, platform::CStr(result), 1, MessagesKey);
            if (std::nearbyint(settings->GetMyValueDBL(u"Standard:" + context, MessagesKey)) == result)
                settings->SetMyValue(u"Inhibit:" + context, u"True", 1, MessagesKey);
        } catch (...) {
        }
    }
    return result;
}

void kefUserInteraction::CloseCollectingWindow() {
    std::shared_ptr<frmMessageIncremental> window = std::move(uiForms().MessageIncremental);
    if (window && window->loaded()) window->Unload();
}

Text kefUserInteraction::WordWrap(const Text& pStr, Long& pWidth, const Text& pDevider) {
    if (pWidth == -1) {
        // Grows slower than the text so long messages stay wider than tall.
        pWidth = static_cast<Long>(std::nearbyint(std::pow(static_cast<double>(pStr.size()), 0.77)));
    }
    Text result;
    size_t lineStart = 0;
    size_t lastBlank = 0;
    bool blankSeen = false;
    for (size_t i = 0; i < pStr.size(); ++i) {
        if (pStr[i] == u' ') {
            lastBlank = i;
            blankSeen = true;
        }
        // A blank already consumed by the previous break lies before the
        // line start and must not break again.
        if (blankSeen && lastBlank >= lineStart &&
            static_cast<long long>(lastBlank - lineStart) > static_cast<long long>(pWidth)) {
            result += pDevider;
            result.append(pStr, lineStart, lastBlank - lineStart);
            lineStart = lastBlank + 1;
        }
    }
    result += pDevider;
    result.append(pStr, lineStart);
    return result.substr(pDevider.size());
}

Text kefUserInteraction::WordWrap(const Text& pStr) {
    Long width = 80;
    return WordWrap(pStr, width);
}

Variant kefUserInteraction::WordWrap(Args args) {
    if (args.empty()) {
        platform::raise(449);
    }
    Long width = args.size() > 1 && !args[1].isMissing() ? args[1].toLong() : 80;
    Text divider = args.size() > 2 && !args[2].isMissing() ? args[2].toText() : Text(u"@@");
    Text wrapped = WordWrap(args[0].toText(), width, divider);
    if (args.size() > 1 && !args[1].isMissing()) {
        args[1] = Variant(width);
    }
    return Variant(wrapped);
}

}  // namespace vlkGen
