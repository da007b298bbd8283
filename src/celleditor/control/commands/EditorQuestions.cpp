// The editor question: the one text through which a host opens labels,
// fills the page with a product, shows a product's saved labels, runs an
// editor command or asks for a value, which is written back into the text.
#include "platform/base/conversion/Digits.h"
#include "platform/base/text/Strings.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Message.h"
#include "src/celleditor/control/IgnoringErrors.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

namespace {

using platform::isDigits;

// Removes the prefix when the text begins with it, matched in any case.
bool takePrefix(Text& question, TextView prefix) {
    if (!startsWithNoCase(question, prefix)) return false;
    question.erase(0, prefix.size());
    return true;
}

// Removes the marker when the text begins with it exactly.
bool takeMarker(Text& question, TextView marker) {
    if (question.compare(0, marker.size(), marker) != 0) return false;
    question.erase(0, marker.size());
    return true;
}

// A question of a host's series: silent, or an "action" (which always
// runs silent), as the shell sends them one after the other.
bool seriesQuestion(TextView question) {
    Text q = LCase(Text(question.substr(0, 40)));
    if (q.starts_with(u"dontshowsavedlables ")) q.erase(0, 20);
    return q.starts_with(u"silent ") || q.starts_with(u"action ");
}

}  // namespace

void ctlCellEdit::holdDrawing(bool iHold) {
    // While a series question runs, the editor's windows draw nothing:
    // each cell it deletes, loads or fills repainted the page at once, many
    // times a label. It is invalidated whole when the question ends and
    // drawn once when the host's message loop comes to it.
    ignoringErrors([&] {
        if (Control::hWnd()) win::SendMessage(Control::hWnd(), win::WM_SETREDRAW, iHold ? 0 : 1, 0);
    });
    drawingHeld_ = iHold;
}

bool ctlCellEdit::isRecordEan(TextView ean) {
    // A record comes from a host or a web page; only a product number's
    // shapes may go on into a server question.
    return records::isRecordEan(ean);
}

void ctlCellEdit::StartQuestion(Text& pQuestion) {
    Operation op{ClassName, u"StartQuestion", [this] { raisePleaseTerminate(); }};
    vlkGen::kefGeneric& gen = services_->generic();
    vlkGen::zofStruc& codec = services_->struc();
    vlk::common::BusyPointer busy{std::defer_lock};
    // Whatever way the question ends, the busy pointer and the flags it set
    // go back: a silent flag left on would skip every later save question.
    struct Restore {
        ctlCellEdit& self;
        vlk::common::BusyPointer& busy;
        ~Restore() {
            busy.stop();
            self.state_.Silent = false;
            self.state_.DisableProductLoad = false;
            if (--self.questionDepth_ == 0 && self.drawingHeld_) self.holdDrawing(false);
        }
    } restore{*this, busy};
    const bool hostsOwn = questionDepth_++ == 0;
    if (hostsOwn && seriesQuestion(pQuestion)) holdDrawing(true);

    bool dontShowSaved = false, eanQuestion = false, withSaved = false, savedPresent = false;
    Text savedLabels;  // the server's list of the product's saved labels
    Text product, record;
    op.step([&] {
        busy.start();
        privSenderObjectStatus(privSenderObjectLaguageGetString(3029));
    });
    op.step([&] {
        // Only in this order, each at most once.
        dontShowSaved = takePrefix(pQuestion, u"dontshowsavedlables ");
        if (takePrefix(pQuestion, u"silent ")) state_.Silent = true;
        if (takePrefix(pQuestion, u"reset ")) {
            // The host's "reset" question starts a series: "getlasterror"
            // lists the refusals from here on.
            if (hostsOwn) state_.NewSeries();
            documents_->ResetPage();
        }
        if (takePrefix(pQuestion, u"disableproductload ")) state_.DisableProductLoad = true;
    });
    op.step([&] {
        state_.ProductQuestion = pQuestion;
        win::DoEvents();
    });
    op.step([&] {
        eanQuestion = takeMarker(pQuestion, u"#EAN#");
        withSaved = takeMarker(pQuestion, u"#S#");
        const size_t lt = pQuestion.find(u'<');
        if (lt != Text::npos) record = pQuestion.substr(lt);
    });
    op.step([&] {
        if (gen.IsStrucString(pQuestion)) {
            if (records::fieldExists(codec, record, u"LABEL")) {
                Text label = records::field(codec, record, u"LABEL");
                const size_t before = state_.SeriesRefusals.size();
                documents_->LoadLable(label, false);
                // The label a host's silent question names could not be
                // opened: the page left from before (after "reset" its
                // cells under an emptied record) is not that label, and the
                // series must not fill, print, export or store it instead.
                if (state_.Silent && OpenRefused(state_, before)) state_.LoadFailed = true;
            }
            Text ean = records::firstRowCell(codec, record, u"EAN");
            if (ean.empty()) ean = records::field(codec, record, u"EAN");
            product = isRecordEan(ean) ? ean : Text();
        } else if (isDigits(pQuestion, 7)) {
            product = pQuestion;
        } else if (isDigits(Trim(pQuestion), 13)) {
            pQuestion = Trim(pQuestion);
            Text known = pQuestion;
            if (!gen.EANTransDBQ(known, false)) {
                product = pQuestion;
            } else {
                Text argument = pQuestion;
                if (!gen.EANTransDBQ(argument, true)) {
                    Text answer = callDataServer(u"product search " + argument);
                    Text names;
                    product = records::tableCell(codec.recarray(answer, names).array(), 0, 0);
                } else {
                    product = pQuestion;
                }
            }
        }
    });
    op.step([&] {
        if (product.size() == 7) gen.EANExpand(product);
    });
    op.step([&] {
        const Text verb = gen.GetWordLCase(pQuestion);
        if (verb == u"loadlable") {
            const size_t at = pQuestion.find(u'§');
            Text label = pQuestion.substr(0, at);
            const bool other = at != Text::npos && gen.CorrectBool(pQuestion.substr(at + 1));
            documents_->LoadLable(label, other);
        } else if (verb == u"searchlables") {
            savedPresent = true;
        } else if (verb == u"action") {
            const bool silent = state_.Silent;
            state_.Silent = true;
            ObjectRef none;
            Action(pQuestion, none, Text());
            state_.Silent = silent;
        } else if (verb == u"getlableid") {
            pQuestion = Variant(state_.PageRec.LabelID).toText();
        } else if (verb == u"getlablename") {
            pQuestion = state_.PageRec.Caption;
        } else if (verb == u"getpathbyname") {
            pQuestion = dataLibraryFolder(pQuestion);
        } else if (verb == u"gettemplate") {
            pQuestion = state_.PageRec.TemplatePath;
        } else if (verb == u"getlasterror") {
            pQuestion = state_.RefusalList();
        } else if (!eanQuestion || withSaved) {
            if (!dontShowSaved && !product.empty()) {
                Text answer = callDataServer(u"links lable ean" + product + u" ( cui0 | cui" +
                                             Variant(state_.CustomerID()).toText() + u" )");
                savedPresent = gen.CorrectDBL(records::field(codec, answer, u"rows")) > 0;
                // The window shows these labels of the product.
                if (savedPresent) savedLabels = answer;
            }
        }
    });
    op.step([&] {
        if ((eanQuestion && !withSaved) || !savedPresent || dontShowSaved) {
            if (!product.empty()) {
                documents_->ResetPage();
                documents_->FillWithProduct(product, false, false, false, false, false);
            }
        } else {
            ObjectRef none;
            Action(u"search " + product, none, savedLabels);
        }
    });
    op.step([&] { privSenderObjectStatus(privSenderObjectLaguageGetString(3030)); });
}

}  // namespace vlkCellEd
