// The save road: where the current label goes (a label file, a template or
// the server's label store), asked through the template chooser or the save
// dialog, with the user's rights, the host's save permission and the
// product's own price; and the offer to save a changed label.
#include "src/celleditor/documents/LabelDocuments.h"

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Locale.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/dialogs/labels/SaveDialogFields.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/UserRights.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkGen/GenericEnums.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/zofStruc.h"
#include "vlkRights/RightsEnums.h"

namespace vlkCellEd {

namespace rec = records;
using platform::CStr;
using vlk::common::Operation;

namespace {

// The host sees this word at the front of the permission requests " Save" and " Save -", and the
// chooser gets it as its last argument, so a changed spelling changes what the host is asked.
constexpr char16_t ObjectName[] = u"ctlCellEdit";
// One answer stands for every way of cancelling here: a missing chooser, logout mode and a
// cancelled dialog all end in this word, which isAbort recognises.
constexpr char16_t AbortAnswer[] = u"<abort>";
constexpr TextView BadPictogramMacros =
    u"Sie haben eine Preisschild-Vorlage mit fehlerhaften Makrozuordnungen für Piktogramme erstellt. Bitte "
    u"korrigieren Sie diese Zuordnungen, damit Sie diese Vorlage speichern können.";
// The overwrite question: information, yes and no, no as default; the
// offer to save: question, yes and no, yes as default.
constexpr Long OverwriteStyle = vlkGen::msgInfo | vlkGen::msgYesNo | vlkGen::msgDefaultRetryNo;
constexpr Long OfferStyle = vlkGen::msgQuestion | vlkGen::msgYesNo | vlkGen::msgDefaultOkYesIgnore;
// The currencies whose own prices the server keeps converted into the euro.
constexpr Long StoredOwnCurrency = 4;

// An empty answer counts as a cancel as well, so a dialog that leaves its tag unset stores
// nothing. Letter case does not matter.
bool isAbort(const Text& answer) { return answer.empty() || platform::equalsNoCase(answer, AbortAnswer); }

}  // namespace

// Runs in three stages: checks that can end the save, a road that settles target, name and format,
// then a loop that writes to a file or the server. ioText may start with a road, as in ": product
// Milk"; a plain text is the target itself, and an empty one opens the chooser. An early return
// leaves ioText as it came, but ioAsTemplate may already have been changed by the road or the
// chooser.
void LabelDocuments::SaveLable(Text& ioText, bool& ioAsTemplate) {
    Operation op = operation(u"SaveLable");
    const vlk::common::BusyPointer busy;
    bool macrosOK = true;
    // macrosOK starts as true, so the message below needs an actual false from PictogramMacrosOK.
    op.step([&] { macrosOK = PictogramMacrosOK(); });
    if (op.left()) return;
    if (!macrosOK) {
        plainMessage(Text(BadPictogramMacros));
        return;
    }
    EditorState& s = editor_.State();
    // A page whose load failed is refused before anything is asked, so it cannot replace a stored
    // label.
    if (s.LoadFailed) {
        refuse(kTextLoadFailed);
        return;
    }
    // A text cut at its cell's edge is stored as it is, and noted.
    op.step([&] { refuseCutText(false); });
    PageRecord& r = s.PageRec;
    vlkGen::zofStruc& codec = services_.struc();
    vlkGen::kefGeneric& gen = services_.generic();

    // pools keeps NoPoolChange on every road but "product", where the dialog's list replaces it,
    // even by an empty list. SaveToDB gets the value as it stands.
    Text name = r.Caption, pools = NoPoolChange, ean, customerCode, display, productToStore, author, format;
    bool withEAN = false, withCode = false, ownPrice = false, asIs = false, cancelled = false;
    platform::Currency ownAmount;
    op.step([&] {
        auto column = [&](TextView c) { return rec::firstRowCell(codec, r.Product.ProductRecord, c); };
        ean = column(u"ean");
        // withEAN needs a number above zero, while other tests look at whether the ean text is
        // empty. An ean of "0" is therefore not empty, yet withEAN is false.
        withEAN = gen.CorrectDBL(ean) > 0;
        customerCode = r.Product.CustomerProductCode;
        withCode = !customerCode.empty();
        display = gen.ConCatWords(column(u"NameOfTradeMark"), column(u"NameOfProduct1"));
        const Text second = column(u"NameOfProduct2");
        if (!second.empty()) display += u" (" + second + u")";
        // With no trade mark and no first name, a second name "Bio" gives " (Bio)", which is
        // trimmed to "(Bio)". The record's ProductName is used when all three columns are blank.
        display = platform::Trim(display);
        if (display.empty()) display = r.Product.ProductName;
        productToStore = display;
    });
    if (op.left()) return;
    const Long chooserMode = tcmSave + (ean.empty() ? tcmNoEAN : 0);
    // The chooser in save mode; its answer, "<abort>" without a chooser.
    auto askChooser = [&] {
        const auto chooser = editor_.TemplateChooser();
        if (!chooser) return Text(AbortAnswer);
        return chooser->ChooseTemplate(chooserMode, name, author, ioAsTemplate, asIs, ObjectName);
    };

    Text target = ioText;
    bool roadGiven = false;
    Text road;
    {
        // Only this copy is trimmed, so a target without a road keeps its leading blanks. The
        // colon must stand alone or be followed by a blank: ":Milk" is a target, not a road.
        const Text lead = platform::LTrim(target);
        if (lead == u":" || lead.starts_with(u": ")) {
            roadGiven = true;
            Text rest = platform::LTrim(lead.substr(1));
            // ": product Milk 1" gives the road "product" and the target "Milk 1", since the cut
            // is made at the first blank. Without a blank the whole rest is the road and the
            // target is empty.
            const size_t blank = rest.find(u' ');
            road = platform::LCase(rest.substr(0, blank));
            target = blank == Text::npos ? Text() : rest.substr(blank + 1);
        }
    }
    op.step([&] {
        // A target given without a road is taken as it is, with no dialog. A road matching none of
        // the branches below also goes on with its target unasked.
        if (!roadGiven) {
            if (target.empty()) {
                target = askChooser();
                cancelled = isAbort(target);
            }
            return;
        }
        if (road == u"product") {
            ioAsTemplate = false;
            // Either of the two rights is enough; access is denied when both are missing.
            if (!userRight(vlkRights::RightCellEditorPlugIn, vlkRights::AccessWrite) &&
                !userRight(vlkRights::RightCellEditPlugIn, vlkRights::AccessWrite)) {
                ShowAccessDenied();
                cancelled = true;
                return;
            }
            // The format text falls back in order: the record's format name, the template's
            // caption, the template's bare path, and last the page size. Height 500 and width 1000
            // give "Benutzerdefiniert (50 X 100)", height first.
            if (!r.FormatName.empty()) {
                format = TemplateCaption(r.FormatName);
            } else if (!r.TemplatePath.empty()) {
                format = TemplateCaption(r.TemplatePath);
                if (format.empty()) format = r.TemplatePath;
            } else {
                format = u"Benutzerdefiniert (" + CStr(double(r.Height) / 10) + u" X " + CStr(double(r.Width) / 10) +
                         u")";
            }
            SaveDialogFields f;
            // A name that merely repeats the format is not offered as the label's own name, so the
            // dialog opens with an empty one.
            f.name = name == format ? Text() : name;
            f.format = format;
            f.author = author;
            f.priceText = CStr(r.Product.Price);
            f.currentProductName = display;
            f.productName = display;
            f.currentProduct = withEAN;
            f.ownPriceCaption = text(3099) + u" (" +
                                gen.FormatCurrency(r.Product.Price, CStr(r.Product.CurrencyID), {}, true, {}, true) +
                                u")";
            const bool ownRight = userRight(vlkRights::RightChangeOwnPrice, vlkRights::AccessWrite);
            // The own price can be entered when there is a price above zero, a currency that is
            // not negative, an ean text and the user's right to change own prices.
            f.ownPriceEnabled = r.Product.Price > platform::Currency() && r.Product.CurrencyID >= 0 && !ean.empty() &&
                                ownRight;
            f.currencyID = r.Product.CurrencyID;
            f.ownPriceAmount = r.Product.Price;
            f.customerCode = r.Product.CustomerProductCode;
            f.clearPools = r.NegativeLabelID;
            f.loadedLabelID = r.LoadedLabelID;
            // In logout mode the dialog is not opened and the save ends as if the user had
            // cancelled.
            if (LogoutMode()) {
                f.tag = AbortAnswer;
            } else {
                // The busy pointer set at the start is still in force, so it is put back to the
                // default while the user works in the dialog.
                view_.MousePointer(platform::win::vbDefault);
                host_.AskSaveToEAN(f);
            }
            // This test comes before any answer is copied back, so a cancelled dialog leaves the
            // page record unchanged.
            if (isAbort(f.tag)) {
                cancelled = true;
                return;
            }
            pools.clear();
            // The ids are joined by single blanks: "3" and "7" become "3 7".
            for (const Text& id : f.poolIDs) pools += (pools.empty() ? Text() : Text(u" ")) + id;
            // A new name cuts the tie to the loaded label: LabelID becomes -1, the value
            // LoadFromFile also gives a label read from a file.
            if (f.name != name) r.LabelID = -1;
            name = f.name;
            format = f.format;
            author = f.author;
            r.Product.Price = gen.CorrectCur(f.priceText);
            // Without the current product the label is stored under the product name typed in the
            // dialog, and the save record gets no ean field.
            if (!f.currentProduct) {
                productToStore = f.productName;
                withEAN = false;
            }
            ownPrice = f.ownPrice;
            if (f.saveCustomerCode) {
                r.Product.CustomerProductCode = customerCode = f.customerCode;
                withCode = true;
            }
            ownAmount = f.ownPriceAmount;
            target = f.tag;
        } else if (road == u"template") {
            ioAsTemplate = true;
            // The caption of an already kept template text wins over the page's caption. With
            // neither, the name is built from the size: width 1000 and height 500 put "10" and "5"
            // into the text.
            if (!s.TemplateText.empty()) {
                name = rec::property(codec, s.TemplateText, u"Page", u"Caption");
            } else if (name.empty()) {
                platform::VArray values(platform::VarType::Variant, {{0, 2}});
                values[0] = Variant(CStr(double(r.Width) / 100));
                values[1] = Variant(CStr(double(r.Height) / 100));
                name = GenGlobal()->sprintf(text(3017), values);
            }
            target = askChooser();
            if (isAbort(target)) {
                cancelled = true;
                return;
            }
            // The record is changed only after the chooser has answered, so a cancel keeps the old
            // template path and the old template text.
            r.TemplatePath = target;
            s.TemplateText = GetCompleteCell(true, false, false);
            format = TemplateCaption(r.TemplatePath);
            if (format.empty()) format = r.TemplatePath;
            // The name goes into the kept text as its caption, where the next save on this road
            // reads it first.
            rec::writeProperty(codec, s.TemplateText, u"Page", u"Caption", name);
        } else if (road == u"menu") {
            // Set for all three branches, because the popup or the nested call does the work;
            // otherwise this call would go on and store the label as well.
            cancelled = true;
            if (editor_.DesignMode()) {
                editor_.privPopupMenu(u"savelable");
            } else if (userRight(vlkRights::RightCellEditorPlugIn, vlkRights::AccessWrite)) {
                // ": menu Milk" becomes ": product Milk", so the nested call cannot come back to
                // this branch. Its final target stays in the local text and does not reach the
                // caller.
                Text again = u": product " + target;
                SaveLable(again, ioAsTemplate);
            } else {
                ShowAccessDenied();
            }
        }
    });
    if (op.left() || cancelled) return;
    // A template keeps its placeholders; a label of a host's silent series
    // that may not go out is not stored either.
    bool withheld = false;
    op.step([&] { withheld = !ioAsTemplate && seriesWithholds(); });
    if (op.left() || withheld) return;

    // Where the label goes: a file when it is a template or names a full
    // path, else the server. An existing file is overwritten only when the
    // user agrees; otherwise the chooser is asked again.
    for (;;) {
        Text question;
        op.step([&] {
            // A path ("X:\\…", "\\\\server\\…", "/…") names a label file, which
            // always ends in ".pld" (a save never writes a file of another
            // kind); any other text is a label name on the server, without
            // its folder and its ".pld".
            const bool pld = target.size() >= 4 &&
                             platform::equalsNoCase(TextView(target).substr(target.size() - 4), u".pld");
            // "C:\labels\Milk" becomes "C:\labels\Milk.pld". For the server, "shop\Milk.pld" loses
            // its folder and then its ending and becomes "Milk". A template's name that is no path
            // stays as it is, and SaveToFile then opens its own save dialog.
            if (gen.IsPath(target)) {
                if (!pld) target += u".pld";
            } else if (!ioAsTemplate) {
                const size_t slash = target.rfind(u'\\');
                if (slash != Text::npos) target = target.substr(slash + 1);
                if (pld && target.size() >= 4) target.resize(target.size() - 4);
            }
            cellsInputDescription(name);
            r.Author = author;
            // The save question record travels only to the server; a file
            // road gets the bare path.
            question = target;
            // asIs can be changed only by the chooser; when it is set, the server too gets the
            // bare target instead of the record.
            if (!asIs) {
                rec::writeField(codec, question, u"name", target);
                if (withEAN) rec::writeField(codec, question, u"ean", ean);
                rec::writeField(codec, question, u"template", r.TemplatePath);
                rec::writeField(codec, question, u"format", format);
                rec::writeField(codec, question, u"product", productToStore);
                if (withCode) rec::writeField(codec, question, u"customercode", customerCode);
                rec::writeField(codec, question, u"ExtenalModifiedBy", Text());
            }
            // The host is asked on every turn of the loop, so a target chosen after a declined
            // overwrite needs its permission again. Name and author have been handed over by then
            // and stay so after a refusal.
            cancelled = !host_.privSenderObjectPermisson(Text(ObjectName) + u" Save");
        });
        if (op.left() || cancelled) return;
        // Worked out anew on each turn, since the chooser gets both the target and ioAsTemplate
        // and may turn a file save into a server save or the reverse.
        const bool toFile = ioAsTemplate || gen.IsPath(target);
        if (!toFile) {
            op.step([&] {
                // Cutting folder and ending can leave nothing, as with "shop\.pld"; an empty name
                // is not stored.
                if (target.empty()) return;
                SaveToDB(question, ioAsTemplate, withEAN, pools);
                // The own price follows the label in a call of its own and needs the ean text,
                // which names the product in that record.
                if (ownPrice && !ean.empty()) sendOwnPrice(ean, ownAmount);
            });
            break;
        }
        bool again = false;
        op.step([&] {
            // Nobody answers a silent question: an existing file stays and
            // no chooser opens.
            if (labelFileExists(target) && s.Silent) {
                refuse(kTextFileExists, {target});
                cancelled = true;
                return;
            }
            // The question comes up only for an existing file. Any answer but yes leads back to
            // the chooser, and its new target passes through the whole loop body again, ending and
            // permission included.
            if (labelFileExists(target) &&
                host_.AskMessageBox(text(3018), OverwriteStyle, text(3019)) != vlkGen::msgResultYes) {
                again = true;
                target = askChooser();
                cancelled = isAbort(target);
                return;
            }
            SaveToFile(target, ioAsTemplate, withEAN);
        });
        if (op.left() || cancelled || !again) break;
    }
    // The caller gets the target in its final form, with ".pld" added or cut. After a cancelled
    // second chooser this is the cancel answer. A path picked in SaveToFile's own dialog is kept
    // in the record's SourcePath and is not returned here.
    ioText = target;
}

// Currencies 0 and 1 are converted into currency 4 before sending; an amount in currency 2, for
// example, goes out as entered.
void LabelDocuments::sendOwnPrice(const Text& iEAN, const platform::Currency& iAmount) {
    EditorState& s = editor_.State();
    vlkGen::kefGeneric& gen = services_.generic();
    vlkGen::zofStruc& codec = services_.struc();
    const Long currency = s.PageRec.Product.CurrencyID;
    // Own prices of the old national currencies are kept in the euro.
    const platform::Currency amount =
        currency == 0 || currency == 1
            ? gen.TransformCurrency(iAmount, CStr(currency), CStr(StoredOwnCurrency), true)
            : iAmount;
    Text record;
    rec::writeField(codec, record, u"EAN", iEAN);
    rec::writeField(codec, record, u"CustomerID", CStr(s.CustomerID()));
    rec::writeField(codec, record, u"OwnPrice", CStr(amount));
    rec::writeField(codec, record, u"OwnCurrencyID", CStr(currency));
    serverCall(u"setproduct priceonly " + record);
}

// Offers a save when the page has changed, the host permits the offer and the session is not
// silent; a message box cannot be answered in a silent one.
void LabelDocuments::SaveIfChanged() {
    Operation op = operation(u"SaveIfChanged");
    op.step([&] {
        if (!editor_.PageCell().Changed()) return;
        // This request differs from the " Save" that SaveLable makes later, so a host can refuse
        // the offer alone and still allow a direct save.
        if (!host_.privSenderObjectPermisson(Text(ObjectName) + u" Save -")) return;
        if (editor_.State().Silent) return;
        if (host_.AskMessageBox(text(3013), OfferStyle, text(3014)) != vlkGen::msgResultYes) return;
        // The road without a target makes SaveLable open the product save dialog, which starts
        // from the page's caption.
        Text target = u": product";
        bool asTemplate = false;
        SaveLable(target, asTemplate);
    });
}

}  // namespace vlkCellEd
