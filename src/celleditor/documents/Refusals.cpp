#include "src/celleditor/documents/Refusals.h"

#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/model/EditorState.h"
#include "src/common/Host.h"

namespace vlkCellEd {

namespace {

constexpr Long MbIconExclamation = 48;
constexpr TextView RefusalPlaceholder = u"[*]";

}  // namespace

void RefuseEach(DocumentHost& iHost, EditorState& iState, Long iTextID, const std::vector<Text>& iInserts) {
    Text shown;
    for (const Text& insert : iInserts) {
        if (!shown.empty()) shown += u"\r\n";
        shown += Refuse(iHost, iState, iTextID, {insert}, false);
    }
    if (!shown.empty() && !iState.Silent) iHost.AskPlainBox(shown, MbIconExclamation);
}

Text Refuse(DocumentHost& iHost, EditorState& iState, Long iTextID, std::initializer_list<Text> iInserts,
            bool iShowBox) {
    Text message = iHost.privSenderObjectLaguageGetString(iTextID);
    size_t at = 0;
    for (const Text& insert : iInserts) {
        at = message.find(RefusalPlaceholder, at);
        if (at == Text::npos) break;
        message.replace(at, RefusalPlaceholder.size(), insert);
        at += insert.size();
    }
    iState.SeriesRefusals.push_back({iTextID, message});
    if (iShowBox && !iState.Silent) iHost.AskPlainBox(message, MbIconExclamation);
    return message;
}

bool OpenRefused(const EditorState& iState, size_t iRefusalsBefore) {
    const auto& refusals = iState.SeriesRefusals;
    for (size_t i = iRefusalsBefore; i < refusals.size(); ++i) {
        if (refusals[i].TextID == kTextLabelRefused || refusals[i].TextID == kTextFileMissing) return true;
    }
    return false;
}

}  // namespace vlkCellEd
