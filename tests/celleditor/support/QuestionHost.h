#pragma once
// Hosts of a real LabelDocument for tests of its questions to the user:
// one that writes down every question with its words and gives the answers
// the test set, with no window shown, and one that answers them with the
// editor's windows and boxes. Everything else both answer as the silent
// host does.
#include <string>
#include <vector>

#include "src/celleditor/dialogs/labels/SaveDialogFields.h"
#include "src/celleditor/documents/LabelDocument.h"
#include "vlkGen/kefUserInteraction.h"

namespace celledtest {

class QuestionHost : public vlkCellEd::SilentDocumentHost {
public:
    struct Question {
        std::string kind;          // "price", "parameter", "script error", "save", "box", "plain box"
        platform::Text text;       // the shown value, the report, the save name, the box's text
        platform::Text title;      // the parameter window's or the box's title
        platform::Text message;    // the parameter window's explanation
        platform::Long style = 0;  // the box's style, the parameter's currency
    };
    std::vector<Question> asked;

    // The answers given.
    vlkCellEd::ValueAnswer price, parameter;
    bool resetOnScriptError = false;
    // The save dialog comes back with this tag ("<abort>": cancelled).
    platform::Text saveTag = u"<abort>";
    platform::Long boxAnswer = vlkGen::msgResultYes;
    platform::Long plainAnswer = platform::win::IDOK;

    vlkCellEd::ValueAnswer AskPrice(const platform::Text& iShown, platform::Long iCurrencyID) override {
        asked.push_back({"price", iShown, {}, {}, iCurrencyID});
        return price;
    }
    vlkCellEd::ValueAnswer AskParameter(vlkCellEd::ParameterKind, const platform::Text& iStart,
                                        platform::Long iCurrencyID, const platform::Text& iTitle,
                                        const platform::Text& iMessage) override {
        asked.push_back({"parameter", iStart, iTitle, iMessage, iCurrencyID});
        return parameter;
    }
    bool ShowScriptError(const platform::Text& iReport) override {
        asked.push_back({"script error", iReport, {}, {}, 0});
        return resetOnScriptError;
    }
    void AskSaveToEAN(vlkCellEd::SaveDialogFields& ioFields) override {
        asked.push_back({"save", ioFields.name, ioFields.format, ioFields.productName, 0});
        ioFields.tag = saveTag;
    }
    platform::Long AskMessageBox(const platform::Text& iText, platform::Long iStyle, const platform::Text& iTitle,
                                 platform::Long) override {
        asked.push_back({"box", iText, iTitle, {}, iStyle});
        return boxAnswer;
    }
    platform::Long AskPlainBox(const platform::Text& iText, platform::Long iStyle,
                               const platform::Text& iTitle) override {
        asked.push_back({"plain box", iText, iTitle, {}, iStyle});
        return plainAnswer;
    }

    // The kinds asked, in their order.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const Question& q : asked) out.push_back(q.kind);
        return out;
    }
};

// A host nobody sits at whose questions are nevertheless answered as the
// editor answers them, by its windows and boxes: for tests that play the
// user through the scripted user on the real LabelDocument.
class WindowsHost : public vlkCellEd::SilentDocumentHost {
public:
    vlkCellEd::ValueAnswer AskPrice(const platform::Text& iShown, platform::Long iCurrencyID) override {
        return DocumentHost::AskPrice(iShown, iCurrencyID);
    }
    vlkCellEd::ValueAnswer AskParameter(vlkCellEd::ParameterKind iKind, const platform::Text& iStart,
                                        platform::Long iCurrencyID, const platform::Text& iTitle,
                                        const platform::Text& iMessage) override {
        return DocumentHost::AskParameter(iKind, iStart, iCurrencyID, iTitle, iMessage);
    }
    bool ShowScriptError(const platform::Text& iReport) override { return DocumentHost::ShowScriptError(iReport); }
    void AskSaveToEAN(vlkCellEd::SaveDialogFields& ioFields) override { DocumentHost::AskSaveToEAN(ioFields); }
    platform::Long AskMessageBox(const platform::Text& iText, platform::Long iStyle, const platform::Text& iTitle,
                                 platform::Long iTimeOut) override {
        return DocumentHost::AskMessageBox(iText, iStyle, iTitle, iTimeOut);
    }
    platform::Long AskPlainBox(const platform::Text& iText, platform::Long iStyle,
                               const platform::Text& iTitle) override {
        return DocumentHost::AskPlainBox(iText, iStyle, iTitle);
    }
};

}  // namespace celledtest
