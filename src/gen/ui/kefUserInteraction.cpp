#include "vlkGen/kefUserInteraction.h"

#include <cmath>

#include "platform/base/Error.h"
#include "platform/win/Constants.h"
#include "platform/win/Dialogs.h"
#include "src/gen/core/modGeneric.h"
#include "src/gen/ui/MessageText.h"
#include "src/gen/ui/frmHTML.h"

namespace vlkGen {

kefUserInteraction::kefUserInteraction() = default;
kefUserInteraction::~kefUserInteraction() = default;

Text kefUserInteraction::ClassVersion() const { return Text(StdClassVersion); }

Long kefUserInteraction::MessageBox(const Text& pMessage, Long pStyle, const Text& pTitle, Long /*pTimeOut*/,
                                    bool pTopMost, const Text& /*pTxtDefault*/, const Text& /*pBeeps*/,
                                    Long pHWnd, const Text& /*pContext*/) {
    platform::win::UINT style = detail::messageBoxMbStyle(pStyle, pTopMost);
    int answer = platform::win::MessageBox(static_cast<platform::win::HWND>(pHWnd), pMessage, pTitle, style);
    return answer == platform::win::IDCANCEL ? msgResultAbort : answer;
}

void kefUserInteraction::HTMLBox(const Text& pHTML, const Text& pTitle) {
    GenModule& m = gen();
    if (!m.HTML) {
        m.HTML = std::make_shared<frmHTML>();
    }
    m.HTML->Display(pHTML, pTitle);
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
Variant kefUserInteraction::DialogOpen(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogSave(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogSelectFolder95(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogPrinter(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogFont(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::DialogColor(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::LogIn(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::KeyPressed(Args) { unfinishedMember(ClassName); }
Variant kefUserInteraction::AboutInfo(Args) { unfinishedMember(ClassName); }

}  // namespace vlkGen
