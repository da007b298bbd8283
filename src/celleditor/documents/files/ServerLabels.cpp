// Labels in the server's label store: loading one by id or name (optionally
// moved onto another template, optionally from a price-tag pool) and
// storing the current label.
#include "src/celleditor/documents/LabelDocuments.h"

#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/files/Paths.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/UserRights.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkGen/GenericEnums.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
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

// Windows virtual-key code of the Ctrl key. LoadFromDB polls it, so holding Ctrl while a label
// loads brings up the template chooser just as iDifferentTemplate does.
constexpr Long ControlKey = 17;

using platform::startsWithNoCase;

// A pool name goes into the rule's SQL only without control characters; the
// apostrophes are doubled there.
bool sendablePoolName(const Text& name) {
    // An empty name passes this loop, so the caller tests for that separately.
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// The path of a file as the file system finally names it, links and ".."
// resolved; empty when it cannot be named.
std::optional<std::filesystem::path> resolved(const Text& path) {
    const auto native = platform::files::nativePath(path);
    if (!native) return std::nullopt;
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and normalises the remainder, so
    // a file that is not there yet still gets a name. The error_code form reports a file system
    // failure here instead of throwing it.
    auto out = std::filesystem::weakly_canonical(*native, error);
    if (error) return std::nullopt;
    return out;
}

// True when the file lies inside the folder, both resolved.
bool liesInside(const Text& file, const Text& folder) {
    if (folder.empty()) return false;
    const auto f = resolved(file), d = resolved(folder);
    // A path that cannot be resolved counts as outside.
    if (!f || !d) return false;
    const auto rel = f->lexically_relative(*d);
    return !rel.empty() && *rel.begin() != ".." && rel.native() != ".";
}

}  // namespace

// One matching folder is enough. A folder whose lookup throws is skipped, so the other one can
// still allow the path; if neither can be looked up, the answer is false.
bool LabelDocuments::storedLabelPathAllowed(const Text& iPath) {
    for (const char16_t* name : {u"data", u"labletemplate"}) {
        Text folder;
        try {
            folder = dataLibraryFolder(name);
        } catch (...) {
            continue;
        }
        if (liesInside(iPath, folder)) return true;
    }
    return false;
}

// Takes "key" or "key|pool" in ioText. The order matters: the answer is fetched and checked first,
// then the page record is reset, the document is optionally moved onto another template, and
// LoadFromString puts the outcome on the page. Until the reset, each early return leaves the page
// record untouched.
void LabelDocuments::LoadFromDB(Text& ioText, bool iDifferentTemplate, const Text& iReplaceTemplate) {
#ifdef VLK_TESTING
    if (pendingAnswers.recordLabelStore) {
        pending(u"LoadFromDB(" + ioText + u"," + CStr(iDifferentTemplate) + u"," + iReplaceTemplate + u")");
        return;
    }
#endif
    Operation op = operation(u"LoadFromDB");
    EditorState& s = editor_.State();
    PageRecord& r = s.PageRec;
    vlkGen::zofStruc& codec = services_.struc();
    vlkGen::kefGeneric& gen = services_.generic();
    // The destructor sets the pointer back on each way out below, early returns included.
    struct PointerBack {
        DocumentView& view;
        ~PointerBack() { view.MousePointer(platform::win::vbDefault); }
    } pointerBack{view_};

    // For "4711|Promo" the bar is at 4, which gives key "4711" and pool "Promo". Without a bar,
    // find returns npos and substr(0, npos) takes the whole text as key.
    const size_t bar = ioText.find(u'|');
    Text key = ioText.substr(0, bar);
    const Text pool = bar == Text::npos ? Text() : ioText.substr(bar + 1);
    const bool numeric = !key.empty() && platform::IsNumeric(Variant(key));
    Text answer;
    op.step([&] {
        // A numeric key asks by id ("lables all lid4711"), another one by name ("lables all
        // lnm..."). A label whose name is a number is therefore looked up as an id.
        if (numeric) {
            answer = serverCall(u"lables all lid" + key);
        } else if (!key.empty()) {
            // "db.Summer" is asked for as "Summer"; the shortened key is also what SourcePath
            // receives later.
            if (startsWithNoCase(key, u"db.")) key = key.substr(3);
            answer = serverCall(u"lables all lnm" + key);
        }
    });
    if (op.left() || s.HostCallsOff) return;

    auto column = [&](TextView name) { return rec::firstRowCell(codec, answer, name); };
    const Long labelID = platform::CLng(gen.CorrectDBL(column(u"LableID")));
    Text document, templatePath, format;
    // The answer is checked before the page loses anything: a missing label
    // or a text that is no label document leaves the page as it was.
    op.step([&] {
        // Leaves the document empty, which the check after this step refuses.
        if (labelID == 0) return;
        templatePath = column(u"Template");
        format = column(u"PLFormat");
        document = column(u"Lable");
        // A path is read only inside the installation's label folders.
        if (gen.IsPath(document) && labelFileExists(document)) {
            const Text path = document;
            // A path outside the folders turns into an empty text and so meets the same refusal as
            // a missing label.
            document = storedLabelPathAllowed(path) ? services_.files().StringFile(path) : Text();
        }
        // Text that is not yet a struc is taken as base64 over deflate and unpacked in place. The
        // check below tests the result again, so a text that did not unpack into a struc is
        // refused.
        if (!document.empty() && !gen.IsStrucString(document)) {
            platform::Currency size;
            services_.crypt().DecompressString(document, size, vlkGen::deflate, vlkGen::base64);
        }
    });
    if (op.left()) return;
    if (labelID == 0 || document.empty() || !gen.IsStrucString(document)) {
        refuse(kTextLabelRefused, {}, false);
        plainMessage(text(kTextLabelRefused));
        return;
    }

    op.step([&] {
        // Drops what the previous label left in the record. Whatever the new label needs there has
        // to be set after this line.
        r = PageRecord{};
        r.SourcePath = key;
        r.Product.ProductName = column(u"LableProductName");
        r.Product.Price = gen.CorrectCur(column(u"Price"), -1);
        r.Product.CurrencyID = platform::CLng(gen.CorrectDBL(column(u"CurrencyID")));
        r.Product.CustomerProductCode = column(u"CustomerProductCode");
        // With a numeric key this is the id that was asked for; with a name it is the id the
        // server returned.
        r.LoadedLabelID = numeric ? platform::CLng(gen.CorrectDBL(key)) : labelID;
        if (gen.CorrectDBL(column(u"EAN")) == 0 || s.DisableProductLoad) ClearFeatureGrid();
        // Zero was refused above, so the second flag stands for a positive id here.
        r.NegativeLabelID = labelID < 0;
        r.NonNegativeLabelID = !r.NegativeLabelID;
    });
    bool converted = false;
    // Moves the document onto a template whose text is known.
    auto convertTo = [&](const Text& path, const Text& templ, bool byPosition, bool rebuild) {
        // The converted text starts from the template, so the template path and the caption are
        // set anew. The converted flag later replaces the label's id with -1.
        document = ConvertWithTemplate(document, templ, byPosition, rebuild);
        rec::writeProperty(codec, document, u"page", u"Template", path);
        Text t = templ;
        format = rec::property(codec, t, u"page", u"caption");
        converted = true;
    };
    op.step([&] {
        if (!iDifferentTemplate && !services_.userInteraction().KeyPressed(ControlKey)) return;
        const auto chooser = editor_.TemplateChooser();
        // Cleared before the chooser runs, so that the value handed to convertTo is not left over
        // from an earlier choice.
        s.FormatChanged = false;
        if (!chooser) return;
        Text name, author;
        bool asTemplate = false, asIs = false;
        const Text chosen = chooser->ChooseTemplate(tcmOpen, name, author, asTemplate, asIs, ChangeTemplateOptions);
        // A cancelled choice keeps the document on its own template.
        if (chosen.empty() || platform::equalsNoCase(chosen, u"<abort>")) return;
        const Text templ = labelFileText(chosen);
        if (!templ.empty()) convertTo(chosen, templ, false, s.FormatChanged);
    });
    op.step([&] {
        if (iReplaceTemplate.empty()) return;
        // The replacement is looked up by bare file name: "labels\A4.txt" is passed as "A4.txt",
        // and a path without a backslash goes in whole.
        const size_t slash = templatePath.rfind(u'\\');
        const Text replacement = GetRightTemplate(slash == Text::npos ? templatePath : templatePath.substr(slash + 1));
        const Text templ = labelFileText(replacement);
        if (!templ.empty()) convertTo(replacement, templ, true, true);
    });
    // Runs after both conversions, because either may have changed the document's template
    // property and the format.
    op.step([&] {
        r.SourcePath = key;
        r.TemplatePath = rec::property(codec, document, u"page", u"template");
        r.FormatName = format;
        r.LabelID = labelID;
    });
    bool keepPrice = false;
    op.step([&] {
        if (pool.empty() || !sendablePoolName(pool)) return;
        try {
            // A failed query is caught here and counts as false, so the label still loads.
            keepPrice = gen.CorrectBool(serverCall(
                u"sql SELECT KeepPrice FROM PriceTagPools WHERE PriceTagPoolName = '" +
                platform::Replace(pool, u"'", u"''") + u"'"));
        } catch (...) {
            keepPrice = false;
        }
    });
    op.step([&] {
        bool poolNamed = !pool.empty();
        bool noQuestion = poolNamed;
        // A positive id passes true whatever the pool says; a negative one passes the pool's
        // KeepPrice. Id 42 gives true, while id -5 with no pool gives false.
        LoadFromString(document, true, labelID < 1 ? keepPrice : true, poolNamed, noQuestion, Text());
    });
    // Set again after the load, so that this value stands whatever LoadFromString left there. With
    // -1, SaveToDB sends no LableID.
    op.step([&] { r.LabelID = converted ? -1 : labelID; });
}

// iText is either the plain label name or a struc with name, template, ean, format, product and
// customercode. The page is marked unchanged only once the server has answered with a usable
// number.
void LabelDocuments::SaveToDB(const Text& iText, bool iAsTemplate, bool iWithEAN, const Text& iPoolIDs) {
    Operation op = operation(u"SaveToDB");
    // Starts as false, so a rights check that does not finish also prevents the save.
    bool allowed = false;
    op.step([&] { allowed = RequireUserRight(vlkRights::RightCellEditorPlugIn, vlkRights::AccessWrite); });
    if (!allowed) return;
    const vlk::common::BusyPointer busy;
    EditorState& s = editor_.State();
    PageRecord& r = s.PageRec;
    vlkGen::zofStruc& codec = services_.struc();
    vlkGen::kefGeneric& gen = services_.generic();
    Text name, templ = r.TemplatePath, ean, format, product, customerCode;
    op.step([&] {
        if (!gen.IsStrucString(iText)) {
            name = iText;
            return;
        }
        Text question = iText;
        const Text given = rec::field(codec, question, u"template");
        // The page's own template path stands unless the struc names another.
        if (!given.empty()) templ = given;
        ean = rec::field(codec, question, u"ean");
        name = rec::field(codec, question, u"name");
        format = rec::field(codec, question, u"format");
        product = rec::field(codec, question, u"product");
        customerCode = rec::field(codec, question, u"customercode");
    });
    if (op.left() || name.empty()) return;
    Text record;
    op.step([&] {
        if (format.empty()) format = TemplateCaption(r.TemplatePath);
        // Id 0 is still sent; a negative one, such as the -1 after a conversion, leaves the field
        // out.
        if (r.LabelID >= 0) rec::writeField(codec, record, u"LableID", CStr(r.LabelID));
        rec::writeField(codec, record, u"name", name);
        rec::writeField(codec, record, u"lable", GetCompleteCell(iAsTemplate, iWithEAN, false));
        rec::writeField(codec, record, u"template", templ);
        rec::writeField(codec, record, u"ean", ean);
        rec::writeField(codec, record, u"author", r.Author);
        rec::writeField(codec, record, u"price", CStr(r.Product.Price));
        rec::writeField(codec, record, u"currencyid", CStr(r.Product.CurrencyID));
        rec::writeField(codec, record, u"format", format);
        rec::writeField(codec, record, u"product", product);
        rec::writeField(codec, record, u"kdnr", CStr(s.CustomerID()));
        rec::writeField(codec, record, u"customercode", customerCode);
        // The NoPoolChange value leaves the field out of the record altogether, instead of sending
        // it as a list of pools.
        if (iPoolIDs != NoPoolChange) rec::writeField(codec, record, u"poolids", iPoolIDs);
    });
    if (op.left()) return;
    Text answer;
    op.step([&] {
        // The login request comes first in the same step, so an exception from it keeps the record
        // from being sent.
        host_.privSenderObjectAskForLogin();
        answer = serverCall(u"setlable " + record);
    });
    if (op.left()) return;
    op.step([&] {
        // -1 and an answer that is no number (nothing, an error record)
        // keep the page changed; the server answers 0 or 1 for an update of
        // a stored label, and a new label's id above 1.
        const Text trimmed = platform::Trim(answer);
        const bool number = !trimmed.empty() && platform::IsNumeric(Variant(trimmed));
        // " 57 " is trimmed and gives 57, which becomes the page's label id; "1" counts as success
        // and keeps the present id; an empty answer gives -1.
        const Long id = number ? platform::CLng(gen.CorrectDBL(trimmed)) : -1;
        if (id == -1) {
            refuse(kTextSaveFailed, {}, false);
            // Silent suppresses the message box, but the refusal above is recorded either way.
            if (!s.Silent) host_.AskMessageBox(text(3056), vlkGen::msgCritical, text(3057), 10);
            return;
        }
        editor_.PageCell().Changed(false);
        if (id > 1) r.LabelID = id;
    });
}

}  // namespace vlkCellEd
