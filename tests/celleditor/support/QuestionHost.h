#pragma once
// A document's host nobody sits at that writes down every question the
// document puts to the user, with its words, and gives the answers the test
// set: for tests of a road's questions on the real LabelDocument, with no
// window shown. Everything else it answers as the silent host does.
#include <string>
#include <vector>

#include "src/celleditor/dialogs/labels/SaveDialogFields.h"
#include "src/celleditor/documents/LabelDocument.h"
#include "vlkGen/kefUserInteraction.h"

namespace celledtest {

class QuestionHost : public vlkCellEd::SilentDocumentHost {
public:
    struct Question {
        std::string kind;          // "price", "parameter", "script error", "save", "box"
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

    // The kinds asked, in their order.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const Question& q : asked) out.push_back(q.kind);
        return out;
    }
};

}  // namespace celledtest
